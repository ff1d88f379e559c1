// A text file as a printed page: its first lines in the desktop's monospace
// font, black on white, 80 columns and 60 lines, tabs expanded to every
// eighth column and long lines wrapped. Read as UTF-8 when its bytes are
// that, else as Latin-1; only the first 64 KiB are read.
#pragma once

#include <string>

#include "text/text_layout.h"

constexpr int kPageColumns = 80;
constexpr int kPageLines = 60;

// The page's lines from the file's bytes, ready to paint, each at most
// kPageColumns cells and at most kPageLines of them.
std::vector<std::u32string> pageLines(const std::string& bytes);

// False when the file cannot be read.
bool renderTextPage(const char* path, RgbCanvas& page);
