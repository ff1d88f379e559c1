// Which of the ten message lines says what, for those written from more than
// one place or read by tests.
#pragma once

#include "text/text_layout.h"

// The font a message line is drawn in. The world's own messages keep GLUT's
// 18-point Helvetica; a line that shows what the user named (a file's name)
// is drawn through the desktop's fonts, which have every script's letters,
// and is shortened in the middle to fit the window.
enum class LineFont { Bitmap, Desktop };

// Where the lines start, and the desktop font's size: its capitals as tall as
// the bitmap font's.
constexpr int kMessageLineLeft = 10;
constexpr TextStyle kMessageLineStyle{FontFamily::Sans, 17};

constexpr int kUnreadableFilesLine = 0;    // how many of the documents' files could not be read
constexpr int kFileNameLine = 1;           // the file of the one selected document
constexpr int kLoadingLine = 3;            // a world of files filling in: "Loading 312 of 1,000"
constexpr int kHistoryLine = 6;           // what an undo or redo did
constexpr int kArrangementNoticeLine = 7;  // what opening the kept arrangement found, and its lock
constexpr int kArrangementSaveLine = 8;    // a write of the kept arrangement that failed
