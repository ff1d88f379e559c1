// The loading pass with another way of turning the documents' image files into
// textures, for the baseline that decodes every image (each document its own
// copy). The library keeps it out of its headers; the program never needs it.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

struct Scene;

void runLoadingPassWith(Scene& scene, const std::vector<std::string>& documentFiles, GLuint (*load)(const char*),
                        void (*betweenFiles)());
