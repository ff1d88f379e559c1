/*
 * Matches typed text against documents' file names, ignoring case. Edits change only the text;
 * refresh then rebuilds the matches from the world's objects, and step moves the current one among
 * them. The matches are unowned pointers, so refresh must run before step once objects may have
 * been deleted.
 */
#include "input/find_line.h"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "scene/document_labels.h"
#include "scene/world_object.h"
#include "text/text_layout.h"

namespace {

struct GFreer {
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreer>;

}  // namespace

std::string foldForMatch(const std::string& utf8) {
    // GLib's folding wants valid UTF-8; file names are bytes.
    const std::string valid = g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)
                                  ? utf8
                                  : encodeUtf8(decodeUtf8(utf8));
    GText folded(g_utf8_casefold(valid.data(), static_cast<gssize>(valid.size())));
    if (!folded) return valid;
    // Composing comes after folding, since folding can leave a letter and its accent apart.
    GText composed(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_ALL_COMPOSE));
    return composed ? std::string(composed.get()) : std::string(folded.get());
}

// Both are composed UTF-8, so a byte match starts and ends on whole characters.
bool foldedNameHolds(const std::string& foldedName, const std::string& foldedQuery) {
    // An empty string is found at position 0, so without the first test an empty line would match
    // every document.
    return !foldedQuery.empty() && foldedName.find(foldedQuery) != std::string::npos;
}

void FindLine::openLine() {
    open = true;
    text.clear();
    matches.clear();
    current = nullptr;
}

void FindLine::close() {
    open = false;
    text.clear();
    matches.clear();
    current = nullptr;
}

void FindLine::type(const std::string& utf8) {
    // One control byte rejects the whole piece: "ab\n" adds nothing, not "ab".
    for (unsigned char byte : utf8)
        if (byte < 0x20 || byte == 0x7f) return;
    text += utf8;
}

void FindLine::eraseLast() {
    std::size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end;  // continuation bytes
    // For "aé", bytes 61 C3 A9, the loop stops at end 2 and erasing from 1 leaves "a"; empty text
    // stays empty.
    text.erase(end > 0 ? end - 1 : 0);
}

void FindLine::refresh(const std::deque<WorldObject*>& objects) {
    matches.clear();
    namedDocuments = 0;
    const std::string query = foldForMatch(text);
    for (WorldObject* object : objects) {
        if (object->kind != ObjectKind::Document || object->sourcePath.empty()) continue;
        ++namedDocuments;
        auto found = folded.find(object->sourcePath);
        if (found == folded.end())
            found = folded.emplace(object->sourcePath, foldForMatch(fileNameOf(object->sourcePath))).first;
        if (foldedNameHolds(found->second, query)) matches.push_back(object);
    }
    // Compares addresses only, so a current match already freed is dropped without being read.
    if (std::find(matches.begin(), matches.end(), current) == matches.end()) current = nullptr;
}

WorldObject* FindLine::step(int direction) {
    if (matches.empty()) return nullptr;
    const long count = static_cast<long>(matches.size());
    auto at = std::find(matches.begin(), matches.end(), current);
    long index;
    // Adding count keeps the remainder from going negative: with 3 matches, back from index 0
    // gives (0 - 1 + 3) % 3 = 2.
    if (at == matches.end())
        index = direction > 0 ? 0 : count - 1;
    else
        index = ((at - matches.begin()) + (direction > 0 ? 1 : -1) + count) % count;
    current = matches[static_cast<std::size_t>(index)];
    return current;
}

std::string FindLine::countText() const {
    if (text.empty()) return "";
    return std::to_string(matches.size()) + " of " + std::to_string(namedDocuments);
}
