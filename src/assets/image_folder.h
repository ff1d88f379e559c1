// The image files a folder holds, as a world of documents is made from them:
// the files directly inside it whose extension names a kind the image library
// reads, hidden ones left out, in natural name order.
#pragma once

#include <string>
#include <vector>

// By extension, case-insensitive, as the image library maps extensions to
// decoders; the file itself is not looked at.
bool hasImageExtension(const std::string& fileName);

// True when `a` comes before `b` in natural order: runs of digits compare by
// their numbers (img2 before img10), the rest letter by letter, ignoring the
// case of ASCII letters; names equal in that way fall back to byte order, so
// the order is total.
bool naturalLess(const std::string& a, const std::string& b);

// What scanning a folder found: the image files' full paths (the folder's path
// joined with each name), the folders inside it, or a reason it could not be read.
struct FolderImages {
    std::vector<std::string> paths;
    std::vector<std::string> folders;  // not hidden, in natural name order
    std::string error;  // empty when the folder was read
};

// Regular files only (symbolic links followed): a pipe or device named like
// an image is left out, a folder named like one is among the folders.
FolderImages listFolderImages(const std::string& folder);
