// The start-up loading pass: the sky and ground images, then the model and a
// hundred documents behind a progress screen it draws and presents itself.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "assets/texture_loader.h"
#include "assets/texture_registry.h"
#include "scene/gallery_layout.h"

struct Scene;
struct WorldObject;

extern const char* const kDocumentImage;  // "images/doc2.jpg"
extern const char* const kLoadingCaption;

// The sky and the ground each load a texture of their own; the documents
// take a share of their file's texture.
void loadSkyTextures(Scene& scene);
void runLoadingPass(Scene& scene);
// The same with one document per file, in the start-up documents' places
// (the pattern continued for any count), each recording its file; none given:
// the start-up world's hundred. A message line counts the files that could not
// be read; their documents stand blank.
// `betweenFiles`, when given, runs after each file's progress is shown.
// `folders`: the folders inside given folders, whose documents the gallery
// keeps room for as their collections' grids.
void runLoadingPass(Scene& scene, const std::vector<std::string>& documentFiles, void (*betweenFiles)() = nullptr,
                    const std::vector<GalleryGroup>& folders = {});

// One document per file at its gallery place and size, shaped as its file's
// header tells (square where it does not), without a texture, and the camera
// aimed at them.
std::vector<WorldObject*> placeFileDocuments(Scene& scene, const std::vector<std::string>& files,
                                             const std::vector<GalleryGroup>& folders = {});
// A world of files drawn at once, without progress screens: the model, then
// the documents, handed to theFillIn() to await their overviews, which come
// frame by frame once it is started.
void placeFillingWorld(Scene& scene, const std::vector<std::string>& documentFiles,
                       const std::vector<GalleryGroup>& folders = {});

// The message line's text for `unreadable` of `total` files.
std::string unreadableFilesMessage(std::size_t unreadable, std::size_t total);

// One complete progress frame, presented with a buffer swap; fraction in [0, 1].
void drawProgressScreen(std::string caption, float fraction);
// Every progress frame presented so far, for the rate the FPS line shows
// until the world's own frames are measured.
unsigned long progressFramesDrawn();
