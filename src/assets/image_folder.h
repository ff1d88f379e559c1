// The files a folder holds, as a world of documents is made from them: every
// regular file directly inside it and the folders inside it, hidden ones left
// out, in natural name order; and which names the image library reads.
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

// What scanning a folder found: the files' full paths (the folder's path
// joined with each name), the folders inside it, or a reason it could not be read.
struct FolderListing {
    std::vector<std::string> paths;
    std::vector<std::string> folders;  // not hidden, in natural name order
    std::string error;  // empty when the folder was read
};

// Regular files of any kind (symbolic links followed): a pipe or device is
// left out, a folder is among the folders.
FolderListing listFolder(const std::string& folder);
