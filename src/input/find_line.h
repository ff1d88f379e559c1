// FindLine: the line that finds documents by their file's name. Holds what
// was typed and the documents whose names hold it, in the world's order;
// the controller feeds it keys and flies to the match it steps to.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

struct WorldObject;

// The name as it is compared: valid UTF-8 (a byte that starts no character
// read as U+FFFD), case folded and in composed form, so that "DÜNE", "düne"
// and a decomposed "du\u0308ne" all read alike, in any script.
std::string foldForMatch(const std::string& utf8);
// Whether `name` holds `query` anywhere, both as foldForMatch gives them.
bool foldedNameHolds(const std::string& foldedName, const std::string& foldedQuery);

struct FindLine {
    bool open = false;
    std::string text;                  // typed so far, UTF-8
    std::vector<WorldObject*> matches; // documents of files whose names hold it, in the world's order
    std::size_t namedDocuments = 0;    // documents that show a file, matched or not
    WorldObject* current = nullptr;    // the match stepped to last; one of `matches` or none
    // Each file's folded name, by path: folding is done once per file, not per tick.
    std::unordered_map<std::string, std::string> folded;

    void openLine();
    void close();
    // Typed characters, UTF-8: control characters (Delete among them) add nothing.
    void type(const std::string& utf8);
    void eraseLast();  // Backspace: the last character, not the last byte
    // The matches afresh from the world's objects, which may have lost or
    // gained documents since; an empty line matches nothing.
    void refresh(const std::deque<WorldObject*>& objects);
    // The next (+1) or previous (-1) match from the current one, wrapping;
    // the first or the last when none is current. Null without matches.
    WorldObject* step(int direction);
    // "N of M": N documents whose names hold the text, of the M that show a
    // file; empty while nothing is typed.
    std::string countText() const;
};
