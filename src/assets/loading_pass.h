// The start-up loading pass: the sky and ground images, then the model and a
// hundred documents behind a progress screen it draws and presents itself.
#pragma once

#include <string>

struct Scene;

extern const char* const kDocumentImage;  // "images/doc2.jpg"
extern const char* const kLoadingCaption;

void loadSkyTextures(Scene& scene);
void runLoadingPass(Scene& scene);

// One complete progress frame, presented with a buffer swap; fraction in [0, 1].
void drawProgressScreen(std::string caption, float fraction);
