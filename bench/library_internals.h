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

// A new texture of decoded pixels with the loader's parameters and a full
// mipmap chain, texture 0 bound afterwards: the loader's upload on its own.
GLuint createMipmappedTexture(int components, int width, int height, GLenum format, const void* pixels);
