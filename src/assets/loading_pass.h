// The start-up loading pass: the sky and ground images, then the model and a
// hundred documents behind a progress screen it draws and presents itself.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "assets/texture_loader.h"
#include "assets/texture_registry.h"

struct Scene;

// How the pass turns an image file into a texture: the loader for the sky and
// the ground, a share of the file's texture for the documents, or (for the
// benchmarks' baseline) the loader for both.
using TextureLoad = GLuint (*)(const char* path);

extern const char* const kDocumentImage;  // "images/doc2.jpg"
extern const char* const kLoadingCaption;

void loadSkyTextures(Scene& scene, TextureLoad load = loadTextureFile);
void runLoadingPass(Scene& scene, TextureLoad load = acquireSharedTexture);
// The same with one document per file, in the start-up documents' places
// (the pattern continued for any count), each recording its file; none given:
// the start-up world's hundred. A message line counts the files that could not
// be read; their documents stand blank.
// `betweenFiles`, when given, runs after each file's progress is shown.
void runLoadingPass(Scene& scene, const std::vector<std::string>& documentFiles,
                    TextureLoad load = acquireSharedTexture, void (*betweenFiles)() = nullptr);

// The message line's text for `unreadable` of `total` files.
std::string unreadableFilesMessage(std::size_t unreadable, std::size_t total);

// One complete progress frame, presented with a buffer swap; fraction in [0, 1].
void drawProgressScreen(std::string caption, float fraction);
