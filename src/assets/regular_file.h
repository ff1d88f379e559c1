// Opening an input file so that nothing but a regular file is read and no
// open can block: a FIFO without a writer, a device, a directory or a socket
// in place of an image or the model is refused as a file that cannot be
// opened. Reads nothing itself.
#pragma once

#include <cstdio>

// A stream open for reading on a regular file, or null (errno says why:
// EINVAL for a file of another type).
std::FILE* openRegularFile(const char* path);
