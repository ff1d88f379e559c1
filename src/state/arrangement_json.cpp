/*
 * Turns an Arrangement into indented JSON text and reads such text back under strict checks.
 * Writing builds one JSON tree, with floats in their shortest form and paths that are not UTF-8
 * stored a second time as escaped bytes. Reading parses the text, checks the version first, then
 * fills a new Arrangement part by part, with documents before collections because collections
 * refer to documents by index. A number outside its range is moved to the nearest bound and its
 * name added to a list the readers share, while a missing or wrongly typed field throws a Refusal
 * that parseArrangement turns into a message.
 */
#include "state/arrangement_json.h"

#include <algorithm>

#include <cfloat>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "camera/camera.h"
#include "scene/world_object.h"

using nlohmann::json;

namespace {

// The world's own bounds: the camera's movement box and pitch, and for the
// documents far beyond anywhere a drag or a layout takes them.
const float kMaxYaw = 720;  // yaw wraps near +-180, flights interpolate past it
const float kMaxPitch = 90;
const float kMaxPlace = 1e6f;
// Caps documents and removed each, before their entries are read. The files list may be twice as
// long, because a name can come from either of the two.
const std::size_t kMaxDocuments = 1000000;

// Thrown by the readers below and caught in parseArrangement, which hands its text on as the
// problem. The text therefore names the place and the fault, as in "documents[3].x is missing".
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The float's shortest decimal form as a double, so that the file shows 0.7
// rather than 0.699999988079071 and still reads back to the very same float.
double readable(float value) {
    // The shortest form of a float takes well under 31 characters, so the result needs no check
    // and there is room for the terminator strtod looks for.
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    *written.ptr = '\0';
    return std::strtod(text, nullptr);
}

// collectionFromJson compares with these same words, so the two must change together. A layout
// without a case of its own would be written as "none" and come back as None.
const char* layoutName(KeptLayout layout) {
    switch (layout) {
        case KeptLayout::Grid:
            return "grid";
        case KeptLayout::Spiral:
            return "spiral";
        default:
            return "none";
    }
}

// Has to write all the keys poseFromJson asks for, since a pose that lacks one is refused.
json poseToJson(const KeptPose& pose) {
    return {{"x", readable(pose.x)},
            {"y", readable(pose.y)},
            {"z", readable(pose.z)},
            {"yaw", readable(pose.yaw)},
            {"pitch", readable(pose.pitch)}};
}

// Returns a reference into `object`, valid only as long as that tree lives. A key whose value is
// null counts as found, which lets keptPath tell null from missing.
const json& field(const json& object, const char* key, const std::string& where) {
    if (!object.is_object()) throw Refusal(where + " is not an object");
    auto found = object.find(key);
    if (found == object.end()) throw Refusal(where + "." + key + " is missing");
    return *found;
}

// The number as the float it is kept in, held to the world's range.
// Compared as floats: the file's 1.1 is the camera floor 1.1f itself, not
// below it. `outside` is set when it had to be moved into the range.
float heldTo(double wide, float low, float high, bool& outside) {
    // Beyond any float: out of range, and not to be converted.
    float kept = wide > FLT_MAX ? FLT_MAX : wide < -FLT_MAX ? -FLT_MAX : static_cast<float>(wide);
    // Both bounds count as inside: a pitch of 90 is kept unmarked, while 95 comes back as 90 with
    // `outside` set. The flag is never cleared here, so one flag can cover several calls, as it
    // does for the color channels.
    if (kept >= low && kept <= high) return kept;
    outside = true;
    return kept < low ? low : high;
}

// The last page a document may show: far beyond any PDF's.
constexpr std::int64_t kMaxPage = 1000000000;

// A value out of range is corrected and named, never a reason to lose the file.
float number(const json& object, const char* key, float low, float high, const std::string& where,
             std::vector<std::string>& corrected) {
    const json& value = field(object, key, where);
    // The type is tested before get because the library's own type error is not a Refusal, and
    // parseArrangement would not catch it. The other readers test first for the same reason.
    if (!value.is_number()) throw Refusal(where + "." + key + " is not a number");
    bool outside = false;
    float kept = heldTo(value.get<double>(), low, high, outside);
    if (outside) corrected.push_back(where + "." + key);
    return kept;
}

bool flag(const json& object, const char* key, const std::string& where) {
    const json& value = field(object, key, where);
    // Only JSON true and false pass; 0, 1 or "true" in quotes are refused, not converted.
    if (!value.is_boolean()) throw Refusal(where + "." + key + " is not true or false");
    return value.get<bool>();
}

std::size_t documentIndex(const json& value, std::size_t count, const std::string& where) {
    // The parser stores a whole number without a sign as unsigned, so -1 and 2.0 fail the first
    // test. With three documents the indices 0 to 2 pass and 3 is refused; with no documents every
    // index is. The comparison is made in 64 bits, before the cast to size_t could narrow the
    // value.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() >= count)
        throw Refusal(where + " names no document");
    return static_cast<std::size_t>(value.get<std::uint64_t>());
}

// Serves the camera and the bookmarks alike, with `where` telling them apart in the names. A yaw
// of 800 under "camera" becomes 720 and adds "camera.yaw" to `corrected`.
KeptPose poseFromJson(const json& object, const std::string& where, std::vector<std::string>& corrected) {
    KeptPose pose;
    pose.x = number(object, "x", -kCameraBoxXZ, kCameraBoxXZ, where, corrected);
    pose.y = number(object, "y", kCameraFloor, kCameraCeiling, where, corrected);
    pose.z = number(object, "z", -kCameraBoxXZ, kCameraBoxXZ, where, corrected);
    pose.yaw = number(object, "yaw", -kMaxYaw, kMaxYaw, where, corrected);
    pose.pitch = number(object, "pitch", -kMaxPitch, kMaxPitch, where, corrected);
    return pose;
}

std::string checkedAbsolute(const std::string& path, const std::string& where) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        throw Refusal(where + " is not an absolute path");
    return path;
}

std::string absolutePath(const json& value, const std::string& where) {
    if (!value.is_string()) throw Refusal(where + " is not a path");
    return checkedAbsolute(value.get<std::string>(), where);
}

// File names are bytes; JSON strings are UTF-8. A name that is not UTF-8 is
// written a second time, in ASCII with its other bytes as %XX, so that it
// reads back byte for byte (the plain field then shows it with replacement
// characters, for people and for earlier versions).
bool isUtf8(const std::string& text) {
    try {
        json(text).dump();  // the library's strict check: overlong forms and lone bytes refused
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

// The % sign is escaped as well, so a % in the result always starts an escape and decoding is
// unambiguous: "/50%" followed by the byte 0xE9 gives "/50%25%E9".
std::string escapedBytes(const std::string& bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string escaped;
    // Unsigned, because a plain char may be signed; a byte such as 0xE9 would then be negative and
    // index before the start of kHex.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '%') {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

// Gives -1 for anything that is not a hex digit. Lower case is accepted too, although escapedBytes
// writes upper case.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string bytesFromEscaped(const json& value, const std::string& where) {
    if (!value.is_string()) throw Refusal(where + " is not an escaped path");
    std::string escaped = value.get<std::string>(), bytes;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '%') {
            bytes += escaped[i];
            continue;
        }
        // Both digits must lie inside the string: for "%4" the test i + 2 < size fails and high is
        // -1. low is looked up only when high is valid, so escaped[i + 2] is never read past the
        // end. "%E9" gives 14 and 9, hence the byte 14 * 16 + 9 = 233.
        int high = i + 2 < escaped.size() ? hexValue(escaped[i + 1]) : -1;
        int low = high >= 0 ? hexValue(escaped[i + 2]) : -1;
        if (low < 0) throw Refusal(where + " holds a % without two hex digits");
        bytes += static_cast<char>(high * 16 + low);
        // Moves to the second digit; the loop's own ++i then steps past it.
        i += 2;
    }
    // Checked after decoding, so that the rules apply to the real bytes: "%2Fa" counts as starting
    // with a slash, and %00 is refused.
    return checkedAbsolute(bytes, where);
}

// Sets `key` to the path, and `key`Bytes to its escaped form when it is not UTF-8.
void putPath(json& object, const std::string& key, const std::string& path) {
    // The tree accepts bytes that are not UTF-8; they are replaced only when arrangementToJson
    // dumps it.
    object[key] = path;
    if (!isUtf8(path)) object[key + "Bytes"] = escapedBytes(path);
}

// The escaped form when there is one, else the plain field; empty for null
// when `nullable`.
std::string keptPath(const json& object, const std::string& key, bool nullable, const std::string& where) {
    // The escaped twin is looked for first, because the plain field beside it holds replacement
    // characters and no longer names the file. When the twin is there, the plain field is not read
    // at all.
    auto bytes = object.find(key + "Bytes");
    if (bytes != object.end()) return bytesFromEscaped(*bytes, where + "." + key + "Bytes");
    const json& plain = field(object, key.c_str(), where);
    // Empty stands for a document without a file, which arrangementToJson writes as null. An empty
    // string in the JSON does not mean the same: absolutePath refuses it.
    if (nullable && plain.is_null()) return "";
    if (nullable && !plain.is_string()) throw Refusal(where + "." + key + " is neither a path nor null");
    return absolutePath(plain, where + "." + key);
}

// Stays a 64-bit integer all the way, since a double would lose the low digits of a large inode or
// device number.
std::uint64_t whole(const json& object, const char* key, const std::string& where) {
    const json& value = field(object, key, where);
    if (!value.is_number_unsigned()) throw Refusal(where + "." + key + " is not a whole number");
    return value.get<std::uint64_t>();
}

// Accepts the form contentDigest prints: 16 lower-case digits, leading zeros included. Upper case
// is refused, as digests are compared as text.
bool isDigest(const std::string& text) {
    if (text.size() != 16) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

json identityToJson(const std::string& file, const KeptIdentity& identity) {
    json entry = json::object();
    putPath(entry, "file", file);
    entry["device"] = identity.device;
    entry["inode"] = identity.inode;
    entry["size"] = identity.size;
    entry["modified"] = identity.modified;
    entry["digest"] = identity.digest;
    return entry;
}

KeptIdentity identityFromJson(const json& object, const std::string& where) {
    KeptIdentity identity;
    identity.device = whole(object, "device", where);
    identity.inode = whole(object, "inode", where);
    identity.size = whole(object, "size", where);
    const json& modified = field(object, "modified", where);
    // The parser stores a literal above INT64_MAX as unsigned, and get<std::int64_t> would wrap it
    // to a negative time, so it is refused first. Negative values pass: they are times before
    // 1970.
    if (!modified.is_number_integer() ||
        (modified.is_number_unsigned() && modified.get<std::uint64_t>() > INT64_MAX))
        throw Refusal(where + ".modified is not a whole number");
    identity.modified = modified.get<std::int64_t>();
    const json& digest = field(object, "digest", where);
    if (!digest.is_string() || !isDigest(digest.get<std::string>()))
        throw Refusal(where + ".digest is not 16 hex digits");
    identity.digest = digest.get<std::string>();
    return identity;
}

KeptDocument documentFromJson(const json& object, const std::string& where, std::vector<std::string>& corrected) {
    KeptDocument document;
    if (!object.is_object()) throw Refusal(where + " is not an object");
    document.file = keptPath(object, "file", true, where);
    document.x = number(object, "x", -kMaxPlace, kMaxPlace, where, corrected);
    document.y = number(object, "y", -kMaxPlace, kMaxPlace, where, corrected);
    document.z = number(object, "z", -kMaxPlace, kMaxPlace, where, corrected);
    document.scale = number(object, "scale", kMinDocumentScale, kMaxDocumentScale, where, corrected);
    // Optional: files kept before pages were turned have none.
    if (object.contains("page")) {
        const json& page = object["page"];
        if (!page.is_number_integer()) throw Refusal(where + ".page is not a whole number");
        // A literal above INT64_MAX is pinned there; converted directly it could turn negative and
        // end up as page 0 instead of the last page.
        const std::int64_t kept = page.is_number_unsigned() && page.get<std::uint64_t>() > INT64_MAX
                                      ? INT64_MAX
                                      : page.get<std::int64_t>();
        // Clamped before the cast, so the result fits an int. 5000000000 becomes 1000000000 and -3
        // becomes 0, and either way the page is named as corrected.
        document.page = int(std::clamp<std::int64_t>(kept, 0, kMaxPage));
        if (document.page != kept) corrected.push_back(where + ".page");
    }
    const json& color = field(object, "color", where);
    if (!color.is_array() || color.size() != 3) throw Refusal(where + ".color is not three numbers");
    // One flag for the three channels, so the color is named once however many were moved: 1.5,
    // -0.2, 0.5 becomes 1, 0, 0.5 with a single entry.
    bool outside = false;
    for (int channel = 0; channel < 3; ++channel) {
        if (!color[channel].is_number()) throw Refusal(where + ".color is not three numbers");
        document.color[channel] = heldTo(color[channel].get<double>(), 0, 1, outside);
    }
    if (outside) corrected.push_back(where + ".color");
    return document;
}

// `documentCount` must be the size of the finished documents list, as the indices are checked
// against it. There is no `corrected` list here: a wrong index or layout refuses the whole file.
KeptCollection collectionFromJson(const json& object, std::size_t documentCount, const std::string& where) {
    KeptCollection collection;
    collection.parent = documentIndex(field(object, "parent", where), documentCount, where + ".parent");
    const json& children = field(object, "children", where);
    if (!children.is_array()) throw Refusal(where + ".children is not a list");
    for (std::size_t i = 0; i < children.size(); ++i) {
        std::size_t child = documentIndex(children[i], documentCount, where + ".children");
        // A collection holds each child once and never its own parent.
        if (child == collection.parent) throw Refusal(where + ".children holds the parent");
        for (std::size_t earlier : collection.children)
            if (earlier == child) throw Refusal(where + ".children holds a document twice");
        collection.children.push_back(child);
    }
    const json& layout = field(object, "layout", where);
    // A layout that is not a string is unequal to all three words and ends in the refusal as well.
    if (layout == "none")
        collection.layout = KeptLayout::None;
    else if (layout == "grid")
        collection.layout = KeptLayout::Grid;
    else if (layout == "spiral")
        collection.layout = KeptLayout::Spiral;
    else
        throw Refusal(where + ".layout is not none, grid or spiral");
    return collection;
}

// Fills a local Arrangement and returns it only when every part has passed, so the caller never
// receives a half-filled one.
Arrangement arrangementFromJson(const json& root, std::vector<std::string>& corrected) {
    const json& version = field(root, "version", "the file");
    if (!version.is_number_integer()) throw Refusal("its version is not a whole number");
    // A newer version gets a message of its own, while an older number falls through to the next
    // test. Both stand before the other fields are read, so that a newer file is not reported as
    // merely lacking one.
    if (version.get<std::int64_t>() > kArrangementVersion)
        throw Refusal("it was written by a newer version (" + version.dump() + ")");
    if (version.get<std::int64_t>() != kArrangementVersion) throw Refusal("its version is unknown");

    Arrangement arrangement;
    arrangement.camera = poseFromJson(field(root, "camera", "the file"), "camera", corrected);
    arrangement.skyTextured = flag(root, "skyTextured", "the file");
    arrangement.groundTextured = flag(root, "groundTextured", "the file");
    arrangement.groundLit = flag(root, "groundLit", "the file");

    const json& documents = field(root, "documents", "the file");
    if (!documents.is_array() || documents.size() > kMaxDocuments) throw Refusal("documents is not a list");
    for (std::size_t i = 0; i < documents.size(); ++i)
        arrangement.documents.push_back(documentFromJson(documents[i], "documents[" + std::to_string(i) + "]", corrected));

    // Absent from files written before deletions were kept: nothing removed.
    auto removed = root.find("removed");
    if (removed != root.end()) {
        if (!removed->is_array() || removed->size() > kMaxDocuments) throw Refusal("removed is not a list");
        // Beside it, only when a name is not UTF-8: its escaped form at the same index.
        auto bytes = root.find("removedBytes");
        // The two lists are read by the same index, so different lengths would leave names without
        // their counterpart.
        if (bytes != root.end() && (!bytes->is_array() || bytes->size() != removed->size()))
            throw Refusal("removedBytes is not a list as long as removed");
        // A file once for each of its documents that was deleted.
        for (std::size_t i = 0; i < removed->size(); ++i) {
            std::string where = "removed[" + std::to_string(i) + "]";
            // A null at this index means that the plain name is already exact.
            bool escaped = bytes != root.end() && !(*bytes)[i].is_null();
            // Repeats are counted, not refused: "/a.pdf" listed twice gives a count of 2, which
            // arrangementToJson unrolls into two entries again.
            ++arrangement.removed[escaped ? bytesFromEscaped((*bytes)[i], "removedBytes[" + std::to_string(i) + "]")
                                          : absolutePath((*removed)[i], where)];
        }
    }

    // Absent from files written before renames were followed: no file is known by its identity.
    auto files = root.find("files");
    if (files != root.end()) {
        if (!files->is_array() || files->size() > 2 * kMaxDocuments) throw Refusal("files is not a list");
        for (std::size_t i = 0; i < files->size(); ++i) {
            std::string where = "files[" + std::to_string(i) + "]";
            const json& entry = (*files)[i];
            if (!entry.is_object()) throw Refusal(where + " is not an object");
            // Null is not allowed here, because the path is the key the identity is stored under.
            std::string file = keptPath(entry, "file", false, where);
            // emplace leaves an existing entry alone and reports false, so a second identity for
            // one path is refused instead of being dropped silently.
            if (!arrangement.identities.emplace(file, identityFromJson(entry, where)).second)
                throw Refusal(where + " names a file listed before");
        }
    }

    const json& collections = field(root, "collections", "the file");
    if (!collections.is_array()) throw Refusal("collections is not a list");
    for (std::size_t i = 0; i < collections.size(); ++i)
        arrangement.collections.push_back(collectionFromJson(collections[i], arrangement.documents.size(),
                                                             "collections[" + std::to_string(i) + "]"));

    const json& bookmarks = field(root, "bookmarks", "the file");
    // The position in the list is the slot, so the list must have its full length, with null in
    // the slots that hold nothing.
    if (!bookmarks.is_array() || bookmarks.size() != kKeptBookmarkCount)
        throw Refusal("bookmarks is not a list of ten");
    for (int slot = 0; slot < kKeptBookmarkCount; ++slot) {
        const json& bookmark = bookmarks[slot];
        if (bookmark.is_null()) continue;
        arrangement.bookmarks[slot].stored = true;
        arrangement.bookmarks[slot].pose = poseFromJson(bookmark, "bookmarks[" + std::to_string(slot) + "]", corrected);
    }
    return arrangement;
}

}  // namespace

std::string arrangementToJson(const Arrangement& arrangement) {
    json documents = json::array();
    for (const KeptDocument& document : arrangement.documents) {
        // The file stays null for a document without one. The library makes an object of a nested
        // list only when each element is a pair starting with a string, so the three color numbers
        // become an array.
        json entry = {{"file", nullptr},
                      {"x", readable(document.x)},
                      {"y", readable(document.y)},
                      {"z", readable(document.z)},
                      {"scale", readable(document.scale)},
                      {"color",
                       {readable(document.color[0]), readable(document.color[1]), readable(document.color[2])}}};
        if (!document.file.empty()) putPath(entry, "file", document.file);
        // Page 0 is left out, and documentFromJson then keeps the page a new KeptDocument starts
        // with.
        if (document.page > 0) entry["page"] = document.page;
        documents.push_back(entry);
    }
    // Filled in step, so that one index means the same deletion in both; null marks a name that is
    // valid UTF-8. A file with a count of 2 takes two places in each.
    json removed = json::array(), removedBytes = json::array();
    bool anyEscaped = false;
    for (const auto& [file, count] : arrangement.removed)
        for (std::size_t i = 0; i < count; ++i) {
            removed.push_back(file);
            bool escaped = !isUtf8(file);
            removedBytes.push_back(escaped ? json(escapedBytes(file)) : json(nullptr));
            anyEscaped = anyEscaped || escaped;
        }
    json files = json::array();
    for (const auto& [file, identity] : arrangement.identities) files.push_back(identityToJson(file, identity));
    json collections = json::array();
    for (const KeptCollection& collection : arrangement.collections)
        collections.push_back(
            {{"parent", collection.parent}, {"children", collection.children}, {"layout", layoutName(collection.layout)}});
    json bookmarks = json::array();
    for (const KeptBookmark& bookmark : arrangement.bookmarks)
        bookmarks.push_back(bookmark.stored ? poseToJson(bookmark.pose) : json(nullptr));

    json root = {{"version", kArrangementVersion},
                 {"camera", poseToJson(arrangement.camera)},
                 {"skyTextured", arrangement.skyTextured},
                 {"groundTextured", arrangement.groundTextured},
                 {"groundLit", arrangement.groundLit},
                 {"documents", documents},
                 {"removed", removed},
                 {"collections", collections},
                 {"bookmarks", bookmarks},
                 {"files", files}};
    // Left out when no name needed escaping; the reader then takes all the plain names as they
    // are.
    if (anyEscaped) root["removedBytes"] = removedBytes;
    // Paths are written as they are, not escaped to ASCII; a name that is not
    // UTF-8 shows replacement characters, its bytes kept in its escaped twin.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

ParsedArrangement parseArrangement(const std::string& text) {
    ParsedArrangement parsed;
    // With exceptions turned off the parser returns a discarded value for malformed text, which is
    // tested for instead of caught.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        parsed.problem = "it is not JSON (truncated or damaged)";
        return parsed;
    }
    try {
        // Nothing is assigned when a Refusal is thrown, so `arrangement` is then still the default
        // and `ok` false. `corrected` is filled as the reading goes and may already hold names by
        // then.
        parsed.arrangement = arrangementFromJson(root, parsed.corrected);
        parsed.ok = true;
    } catch (const Refusal& refusal) {
        parsed.problem = refusal.what();
    }
    return parsed;
}
