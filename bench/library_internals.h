// What the benchmarks reach of the library that its headers keep to
// themselves: the program never needs these, and a benchmark's need is no
// reason to widen a library header.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

struct Scene;

// The loading pass with another way of turning the documents' image files
// into textures: for the baseline that decodes every image (each document its
// own copy). runLoadingPass is this with the file's shared texture.
void runLoadingPassWith(Scene& scene, const std::vector<std::string>& documentFiles, GLuint (*load)(const char*),
                        void (*betweenFiles)());
