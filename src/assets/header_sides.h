// A file's page shape before anything is decoded, so a world of files can
// be laid out in its final cells at once: a picture's sides from its header
// (a JPEG turned by its EXIF orientation, as its decoder turns it), a page
// or card at the page's proportions, a PDF guessed at them too until its
// page is drawn. Reads a few bytes of each file; no GL, any thread.
#pragma once

#include "assets/texture_loader.h"

// The sides as the document will show them; 0 x 0 where the header does not
// tell (a kind read only by decoding, or a file that does not read): the
// page then stands square until its overview comes.
ImageSize headerSidesOf(const char* path);
