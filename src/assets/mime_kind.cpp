#include "assets/mime_kind.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "assets/file_decode.h"
#include "assets/regular_file.h"

namespace {

// Enough for the database's magic rules and for telling text from binary.
constexpr std::size_t kSniffBytes = 4096;

bool isPictureType(const std::string& type) {
    return type.rfind("image/", 0) == 0 || type == "application/pdf";
}

// By the name alone: what a file, or a folder, claims to be.
std::string typeByName(const char* path) { return takeGlibString(g_content_type_guess(path, nullptr, 0, nullptr)); }

bool isTextType(const std::string& type) {
    return g_content_type_is_a(type.c_str(), "text/plain") && !g_content_type_is_a(type.c_str(), "image/*") &&
           type.rfind("image/", 0) != 0;
}

}  // namespace

std::string takeGlibString(char* text) {
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

MimeKind mimeKindOf(const char* path) {
    MimeKind kind;
    struct stat status;
    if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
        // A folder in place of an image stays the image decoders' to report.
        kind.picture = isPictureType(typeByName(path)) || devilKnowsImageName(path);
        kind.folder = !kind.picture;
        kind.mimeType = "inode/directory";
        kind.description = "Folder";
        return kind;
    }
    std::vector<unsigned char> head(kSniffBytes);
    std::size_t read = 0;
    if (std::FILE* file = openRegularFile(path)) {
        read = std::fread(head.data(), 1, head.size(), file);
        std::fclose(file);
    }
    const guchar* data = read > 0 ? head.data() : nullptr;
    kind.mimeType = takeGlibString(g_content_type_guess(path, data, read, nullptr));
    kind.description = takeGlibString(g_content_type_get_description(kind.mimeType.c_str()));
    // A name can claim text that the bytes deny (a program saved as .txt): the
    // bytes alone must read as text too.
    const std::string byContents =
        read > 0 ? takeGlibString(g_content_type_guess(nullptr, data, read, nullptr)) : kind.mimeType;
    // Whatever the name or the bytes call a picture is the image decoders' to draw, or to report.
    // So is a name DevIL knows as an image of its own, which the database may not (.hdr).
    kind.picture = isPictureType(kind.mimeType) || isPictureType(typeByName(path)) || isPictureType(byContents) ||
                   devilKnowsImageName(path);
    kind.text = !kind.picture && isTextType(kind.mimeType) && isTextType(byContents);
    if (!kind.text && read > 0 && isTextType(kind.mimeType) && !isTextType(byContents)) {
        kind.mimeType = byContents;
        kind.description = takeGlibString(g_content_type_get_description(byContents.c_str()));
    }
    return kind;
}
