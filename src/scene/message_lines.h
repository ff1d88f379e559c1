// Which of the ten message lines says what, for those written from more than
// one place or read by tests.
#pragma once

constexpr int kUnreadableFilesLine = 0;    // how many of the documents' files could not be read
constexpr int kFileNameLine = 1;           // the file of the one selected document
constexpr int kHistoryLine = 6;           // what an undo or redo did
constexpr int kArrangementNoticeLine = 7;  // what opening the kept arrangement found, and its lock
constexpr int kArrangementSaveLine = 8;    // a write of the kept arrangement that failed
