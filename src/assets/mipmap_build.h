// A texture's whole mipmap chain built on the CPU: no GL or GLU call, so it
// may run on any thread, and the GL thread only uploads the finished levels
// (MipmapChain::upload). Sides that are not powers of two are first box-scaled
// to the powers of two GLU would take them to; then each level is the mean of
// the 2x2 texels above it. For sides that are powers of two the chain is byte
// for byte what gluBuild2DMipmaps makes of the same RGB pixels.
#pragma once

#include <vector>

#include "assets/texture_cache.h"

// rgb: rows of width x 3 bytes, packed, taken over as level 0 when no
// scaling is needed (move it in; a caller that keeps its pixels passes a
// copy). The chain is GL_RGB, 3 components, level 0 down to 1x1; its
// imageWidth and imageHeight are left for the caller.
MipmapChain buildMipmapChain(std::vector<unsigned char> rgb, int width, int height);
