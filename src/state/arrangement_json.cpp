#include "state/arrangement_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The world's own bounds, with room to spare: the camera's movement box and
// pitch limit, and far beyond anywhere a drag or a layout can take a document.
const float kCameraBox = 5000;
const float kCameraFloor = 1.1f;
const float kCameraCeiling = 1000;
const float kMaxYaw = 720;  // yaw wraps near +-180, flights interpolate past it
const float kMaxPitch = 90;
const float kMaxPlace = 1e6f;
const float kMaxScale = 1e6f;
const std::size_t kMaxDocuments = 1000000;

struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The float's shortest decimal form as a double, so that the file shows 0.7
// rather than 0.699999988079071 and still reads back to the very same float.
double readable(float value) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    *written.ptr = '\0';
    return std::strtod(text, nullptr);
}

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

json poseToJson(const KeptPose& pose) {
    return {{"x", readable(pose.x)},
            {"y", readable(pose.y)},
            {"z", readable(pose.z)},
            {"yaw", readable(pose.yaw)},
            {"pitch", readable(pose.pitch)}};
}

const json& field(const json& object, const char* key, const std::string& where) {
    if (!object.is_object()) throw Refusal(where + " is not an object");
    auto found = object.find(key);
    if (found == object.end()) throw Refusal(where + "." + key + " is missing");
    return *found;
}

float number(const json& object, const char* key, float low, float high, const std::string& where) {
    const json& value = field(object, key, where);
    if (!value.is_number()) throw Refusal(where + "." + key + " is not a number");
    double wide = value.get<double>();
    if (!(wide >= low && wide <= high)) throw Refusal(where + "." + key + " is out of range");
    return static_cast<float>(wide);
}

bool flag(const json& object, const char* key, const std::string& where) {
    const json& value = field(object, key, where);
    if (!value.is_boolean()) throw Refusal(where + "." + key + " is not true or false");
    return value.get<bool>();
}

std::size_t documentIndex(const json& value, std::size_t count, const std::string& where) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() >= count)
        throw Refusal(where + " names no document");
    return static_cast<std::size_t>(value.get<std::uint64_t>());
}

KeptPose poseFromJson(const json& object, const std::string& where) {
    KeptPose pose;
    pose.x = number(object, "x", -kCameraBox, kCameraBox, where);
    pose.y = number(object, "y", kCameraFloor, kCameraCeiling, where);
    pose.z = number(object, "z", -kCameraBox, kCameraBox, where);
    pose.yaw = number(object, "yaw", -kMaxYaw, kMaxYaw, where);
    pose.pitch = number(object, "pitch", -kMaxPitch, kMaxPitch, where);
    return pose;
}

std::string absolutePath(const json& value, const std::string& where) {
    if (!value.is_string()) throw Refusal(where + " is not a path");
    std::string path = value.get<std::string>();
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        throw Refusal(where + " is not an absolute path");
    return path;
}

KeptDocument documentFromJson(const json& object, const std::string& where) {
    KeptDocument document;
    const json& file = field(object, "file", where);
    if (file.is_string())
        document.file = absolutePath(file, where + ".file");
    else if (!file.is_null())
        throw Refusal(where + ".file is neither a path nor null");
    document.x = number(object, "x", -kMaxPlace, kMaxPlace, where);
    document.y = number(object, "y", -kMaxPlace, kMaxPlace, where);
    document.z = number(object, "z", -kMaxPlace, kMaxPlace, where);
    document.scale = number(object, "scale", 0, kMaxScale, where);
    if (!(document.scale > 0)) throw Refusal(where + ".scale is out of range");
    // Optional: files kept before pages were turned have none.
    if (object.contains("page")) {
        const json& page = object["page"];
        if (!page.is_number_integer() || page.get<std::int64_t>() < 0 || page.get<std::int64_t>() > 1000000000)
            throw Refusal(where + ".page is out of range");
        document.page = int(page.get<std::int64_t>());
    }
    const json& color = field(object, "color", where);
    if (!color.is_array() || color.size() != 3) throw Refusal(where + ".color is not three numbers");
    for (int channel = 0; channel < 3; ++channel) {
        const json& value = color[channel];
        if (!value.is_number() || !(value.get<double>() >= 0 && value.get<double>() <= 1))
            throw Refusal(where + ".color is out of range");
        document.color[channel] = static_cast<float>(value.get<double>());
    }
    return document;
}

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

Arrangement arrangementFromJson(const json& root) {
    const json& version = field(root, "version", "the file");
    if (!version.is_number_integer()) throw Refusal("its version is not a whole number");
    if (version.get<std::int64_t>() > kArrangementVersion)
        throw Refusal("it was written by a newer version (" + version.dump() + ")");
    if (version.get<std::int64_t>() != kArrangementVersion) throw Refusal("its version is unknown");

    Arrangement arrangement;
    arrangement.camera = poseFromJson(field(root, "camera", "the file"), "camera");
    arrangement.skyTextured = flag(root, "skyTextured", "the file");
    arrangement.groundTextured = flag(root, "groundTextured", "the file");
    arrangement.groundLit = flag(root, "groundLit", "the file");

    const json& documents = field(root, "documents", "the file");
    if (!documents.is_array() || documents.size() > kMaxDocuments) throw Refusal("documents is not a list");
    for (std::size_t i = 0; i < documents.size(); ++i)
        arrangement.documents.push_back(documentFromJson(documents[i], "documents[" + std::to_string(i) + "]"));

    // Absent from files written before deletions were kept: nothing removed.
    auto removed = root.find("removed");
    if (removed != root.end()) {
        if (!removed->is_array() || removed->size() > kMaxDocuments) throw Refusal("removed is not a list");
        // A file once for each of its documents that was deleted.
        for (std::size_t i = 0; i < removed->size(); ++i)
            ++arrangement.removed[absolutePath((*removed)[i], "removed[" + std::to_string(i) + "]")];
    }

    const json& collections = field(root, "collections", "the file");
    if (!collections.is_array()) throw Refusal("collections is not a list");
    for (std::size_t i = 0; i < collections.size(); ++i)
        arrangement.collections.push_back(collectionFromJson(collections[i], arrangement.documents.size(),
                                                             "collections[" + std::to_string(i) + "]"));

    const json& bookmarks = field(root, "bookmarks", "the file");
    if (!bookmarks.is_array() || bookmarks.size() != kKeptBookmarkCount)
        throw Refusal("bookmarks is not a list of ten");
    for (int slot = 0; slot < kKeptBookmarkCount; ++slot) {
        const json& bookmark = bookmarks[slot];
        if (bookmark.is_null()) continue;
        arrangement.bookmarks[slot].stored = true;
        arrangement.bookmarks[slot].pose = poseFromJson(bookmark, "bookmarks[" + std::to_string(slot) + "]");
    }
    return arrangement;
}

}  // namespace

std::string arrangementToJson(const Arrangement& arrangement) {
    json documents = json::array();
    for (const KeptDocument& document : arrangement.documents) {
        documents.push_back({{"file", document.file.empty() ? json(nullptr) : json(document.file)},
                             {"x", readable(document.x)},
                             {"y", readable(document.y)},
                             {"z", readable(document.z)},
                             {"scale", readable(document.scale)},
                             {"color",
                              {readable(document.color[0]), readable(document.color[1]),
                               readable(document.color[2])}}});
        if (document.page > 0) documents.back()["page"] = document.page;
    }
    json removed = json::array();
    for (const auto& [file, count] : arrangement.removed)
        for (std::size_t i = 0; i < count; ++i) removed.push_back(file);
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
                 {"bookmarks", bookmarks}};
    // Paths are written as they are, not escaped to ASCII; a name that is not
    // UTF-8 is written with replacement characters rather than refused.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

ParsedArrangement parseArrangement(const std::string& text) {
    ParsedArrangement parsed;
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        parsed.problem = "it is not JSON (truncated or damaged)";
        return parsed;
    }
    try {
        parsed.arrangement = arrangementFromJson(root);
        parsed.ok = true;
    } catch (const Refusal& refusal) {
        parsed.problem = refusal.what();
    }
    return parsed;
}
