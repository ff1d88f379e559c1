/*
 * Builds the fixed arrangement that the state file tests write, read back and compare, and lists a
 * folder so they can check exactly which files a write or read left there. Some tests edit its
 * JSON text by searching for particular values, so changing a value here can break them.
 */
#include "sample_arrangement.h"

#include <dirent.h>

// A folder that cannot be opened gives an empty set, just as an empty one does.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        // The dot test also drops the "." and ".." entries.
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

Arrangement sampleArrangement() {
    Arrangement arrangement;
    arrangement.camera = {12.5f, 30, -40.25f, 91.3f, -12.7f};
    auto document = [](const char* file, float x, float y, float z, float scale) {
        KeptDocument kept;
        kept.file = file;
        kept.x = x;
        kept.y = y;
        kept.z = z;
        kept.scale = scale;
        kept.color[0] = 0.9f;
        kept.color[1] = 0.9f;
        kept.color[2] = 0.9f;
        return kept;
    };
    // Order matters, since collections refer to documents by index: 0 and 4 share a file, and the
    // out-of-range test looks for the scale 4.5 of document 1.
    arrangement.documents = {document("/home/u/pictures/a.jpg", 10, 10, 0, 3),
                             document("/home/u/pictures/b c.png", -20.1f, 8.5f, 33, 4.5f),
                             document("/home/u/pictures/\xc3\xa9t\xc3\xa9.jpg", 0.1f, 0.2f, 0.3f, 0.5f),
                             document("", 100, 23, -7, 3.3f),
                             document("/home/u/pictures/a.jpg", 50, 12, 5, 3)};
    arrangement.documents[3].color[0] = 0.7f;
    // a.jpg given three times, one of its documents deleted; d.jpg twice, both deleted.
    arrangement.removed = {{"/home/u/pictures/a.jpg", 1}, {"/home/u/pictures/d.jpg", 2}};
    // 1700000000123456789 is above 2^53 and odd, so a trip through a double would change it.
    arrangement.identities = {{"/home/u/pictures/a.jpg", {2049, 131, 70000, 1700000000123456789, "0123456789abcdef"}},
                              {"/home/u/pictures/d.jpg", {2049, 140, 12, -5, "cbf29ce484222325"}}};
    // Document 3 is the parent of 1 and 2; the valid indices are 0 to 4.
    arrangement.collections = {{3, {1, 2}, KeptLayout::Spiral}, {0, {4}, KeptLayout::Grid}};
    arrangement.bookmarks[0] = {true, {1, 2, 3, 4, 5}};
    arrangement.bookmarks[9] = {true, {-100, 999, 100, -179.5f, 89.8f}};
    arrangement.skyTextured = true;
    arrangement.groundTextured = false;
    arrangement.groundLit = true;
    return arrangement;
}
