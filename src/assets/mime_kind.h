// What kind of file a path is, by the shared MIME database (through GIO):
// its MIME type from its name and its first bytes, the type's description
// in words, and whether it is text, a picture or a folder. Reads at most the
// file's first few kilobytes, and only from a regular file.
#pragma once

#include <string>

struct MimeKind {
    std::string mimeType;     // "text/plain", "application/vnd.oasis.opendocument.text"
    std::string description;  // "plain text document", "OpenDocument text", "Folder"
    bool folder = false;
    bool text = false;     // plain text by its name and its contents alike: shown as a printed page
    bool picture = false;  // a kind the image decoders draw or report (an image or a PDF)
};

MimeKind mimeKindOf(const char* path);

// A string GLib allocated, copied and freed: every one we are given goes through here.
std::string takeGlibString(char* text);
