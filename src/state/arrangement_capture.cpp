#include "state/arrangement_capture.h"

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "camera/camera.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

// A free place is looked for in steps along +x; far more steps than any
// world needs, so that the search always ends.
const int kMaxPlaceSteps = 100000;
const float kPlaceGap = 1.0f;

// Any live value other than grid or spiral is kept as None.
KeptLayout keptLayout(int layout) {
    if (layout == LayoutGrid) return KeptLayout::Grid;
    if (layout == LayoutSpiral) return KeptLayout::Spiral;
    return KeptLayout::None;
}

CollectionLayout liveLayout(KeptLayout layout) {
    if (layout == KeptLayout::Grid) return LayoutGrid;
    if (layout == KeptLayout::Spiral) return LayoutSpiral;
    return LayoutNone;
}

KeptDocument keptDocument(const WorldObject& object) {
    KeptDocument document;
    document.file = object.sourcePath;
    document.x = object.animating ? object.targetX : object.x;
    document.y = object.animating ? object.targetY : object.y;
    document.z = object.animating ? object.targetZ : object.z;
    document.scale = object.scale;
    document.page = object.page;
    for (int channel = 0; channel < 3; ++channel) document.color[channel] = object.baseColor[channel];
    return document;
}

// Hands out indices into arrangement.documents while filling it. An index stays valid because
// documents are only appended, and the map ensures that an object met again, say as a scene object
// and then as a child, is listed once.
struct DocumentIndex {
    std::unordered_map<const WorldObject*, std::size_t> places;
    Arrangement& arrangement;

    // The object's index, listing it first if it is not yet listed.
    std::size_t of(const WorldObject* object) {
        auto found = places.find(object);
        if (found != places.end()) return found->second;
        std::size_t index = arrangement.documents.size();
        arrangement.documents.push_back(keptDocument(*object));
        places.emplace(object, index);
        return index;
    }
};

void placeAt(WorldObject& object, const KeptDocument& kept) {
    object.x = object.targetX = kept.x;
    object.y = object.targetY = kept.y;
    object.z = object.targetZ = kept.z;
    object.animating = false;
    object.scale = kept.scale;
    object.page = kept.page;  // its texture is turned to it by the controller
    object.setBaseColor(kept.color[0], kept.color[1], kept.color[2]);
}

bool overlapsAny(const WorldObject& object, const std::vector<WorldObject*>& placed) {
    for (const WorldObject* other : placed)
        if (other != &object && documentsOverlap(object, *other)) return true;
    return false;
}

// Steps along +x, one width and a gap at a time, from where the world put it;
// in a gallery, through the layout's places that follow its own.
void moveToFreePlace(WorldObject& object, const std::vector<WorldObject*>& placed, const GalleryLayout& gallery) {
    if (gallery.active()) {
        std::size_t slot = gallery.slotNear(object.x, object.y);
        for (int i = 0; i < kMaxPlaceSteps && overlapsAny(object, placed); ++i) {
            Point3 place = gallery.place(++slot);
            object.x = place.x;
            object.y = object.targetY = place.y;
            object.z = object.targetZ = place.z;
        }
    } else {
        float step = object.scale + kPlaceGap;
        for (int i = 0; i < kMaxPlaceSteps && overlapsAny(object, placed); ++i) object.x += step;
    }
    object.targetX = object.x;
}

// A camera pose and a bookmark hold a pose in the same five fields; one copy
// each way serves both.
template <typename Posed>
KeptPose keptPose(const Posed& posed) {
    return {posed.x, posed.y, posed.z, posed.yaw, posed.pitch};
}

template <typename Posed>
void takePose(Posed& posed, const KeptPose& pose) {
    posed.x = pose.x;
    posed.y = pose.y;
    posed.z = pose.z;
    posed.yaw = pose.yaw;
    posed.pitch = pose.pitch;
}

// A flying camera counts at its flight's target.
KeptPose keptCamera(const Scene& scene, const Camera& camera) {
    return keptPose(scene.flightDestination().value_or(camera.pose()));
}

std::array<KeptBookmark, kKeptBookmarkCount> keptBookmarks(const Scene& scene) {
    std::array<KeptBookmark, kKeptBookmarkCount> kept;
    for (int slot = 0; slot < kKeptBookmarkCount; ++slot) {
        const Bookmark& bookmark = scene.bookmarks[slot];
        kept[slot].stored = bookmark.valid;
        if (bookmark.valid) kept[slot].pose = keptPose(bookmark);
    }
    return kept;
}

using DocumentsByFile = std::map<std::string, std::deque<WorldObject*>>;

// The world's documents of each file, in the world's order.
DocumentsByFile documentsByFile(const Scene& scene) {
    DocumentsByFile byFile;
    for (WorldObject* object : scene.objects)
        if (object->kind == ObjectKind::Document && !object->sourcePath.empty())
            byFile[object->sourcePath].push_back(object);
    return byFile;
}

// Each kept document to the world's n-th document of its file, or made again
// when it was made in the world; moved to its kept place. resolved[i] is the
// kept document i's object, null when its file no longer gives it one.
std::vector<WorldObject*> matchKeptDocuments(const Arrangement& arrangement, Scene& scene,
                                             const DocumentMaker& makeDocument, RestoreReport& report) {
    DocumentsByFile byFile = documentsByFile(scene);
    FileCounts given = documentsPerFile(scene);
    std::vector<WorldObject*> resolved(arrangement.documents.size(), nullptr);
    for (std::size_t i = 0; i < arrangement.documents.size(); ++i) {
        const KeptDocument& kept = arrangement.documents[i];
        WorldObject* object = nullptr;
        if (kept.file.empty()) {
            object = makeDocument(kept.x, kept.y, kept.z);
            scene.addObject(object);
        } else {
            std::deque<WorldObject*>& candidates = byFile[kept.file];
            if (candidates.empty()) {
                // A file given fewer times than before is not gone: its
                // extra documents are left out, as a deletion would.
                if (!given.count(kept.file)) ++report.gone;
                continue;
            }
            object = candidates.front();
            candidates.pop_front();
        }
        placeAt(*object, kept);
        resolved[i] = object;
    }
    return resolved;
}

// In the world's order, each of the files left over after the matching: as
// many as were removed stay deleted, the others are new and stand where no
// other document stands. `placed` gains the new ones.
void settleLeftOverDocuments(const Arrangement& arrangement, Scene& scene, std::vector<WorldObject*>& placed,
                             RestoreReport& report) {
    std::unordered_set<const WorldObject*> matched(placed.begin(), placed.end());
    FileCounts stillToRemove = arrangement.removed;
    std::vector<WorldObject*> newDocuments, removed;
    for (WorldObject* object : scene.objects) {
        if (object->kind != ObjectKind::Document || object->sourcePath.empty() || matched.count(object)) continue;
        auto toRemove = stillToRemove.find(object->sourcePath);
        if (toRemove != stillToRemove.end() && toRemove->second > 0) {
            --toRemove->second;
            removed.push_back(object);
        } else {
            newDocuments.push_back(object);
        }
    }
    if (!removed.empty()) report.removed = scene.deleteObjects(removed);
    for (WorldObject* object : newDocuments) {
        moveToFreePlace(*object, placed, scene.gallery);
        placed.push_back(object);
        ++report.added;
    }
}

// The kept collection over the documents it still has, or null when its
// parent is gone (its children stay, as documents of their own).
Collection* rebuiltCollection(const KeptCollection& kept, const std::vector<WorldObject*>& resolved) {
    WorldObject* parent = resolved[kept.parent];
    if (!parent) return nullptr;
    std::vector<WorldObject*> children;
    for (std::size_t child : kept.children)
        if (resolved[child]) children.push_back(resolved[child]);
    Collection* collection = new Collection(parent, children, liveLayout(kept.layout));
    // A child that has gone leaves a gap, closed as a deletion closes one.
    if (children.size() != kept.children.size()) collection->relayout();
    return collection;
}

// The camera where it was kept, standing still; the bookmarks and the switches as kept.
void restoreView(const Arrangement& arrangement, Scene& scene, Camera& camera) {
    ViewPose standing;
    takePose(standing, arrangement.camera);
    camera.takePose(standing);
    scene.endFlight();
    for (int slot = 0; slot < kKeptBookmarkCount; ++slot) {
        const KeptBookmark& kept = arrangement.bookmarks[slot];
        Bookmark& bookmark = scene.bookmarks[slot];
        bookmark = Bookmark{};
        if (!kept.stored) continue;
        takePose(bookmark, kept.pose);
        bookmark.valid = true;
    }
    scene.skyTextured = arrangement.skyTextured;
    scene.groundTextured = arrangement.groundTextured;
    scene.groundLit = arrangement.groundLit;
}

}  // namespace

WorldMark worldMarkOf(const Scene& scene, const Camera& camera) {
    return {scene.changeCount, keptCamera(scene, camera), keptBookmarks(scene)};
}

// The reach is the mean of the two scales, and the test on the ground is a circle, so the way the
// documents face plays no part. Scales 3 and 5 give a reach of 4: at dx = 3, dz = 2 they overlap
// (13 < 16) if their heights differ by less than 4, while at dx = 4, dz = 0 they only touch and do
// not.
bool documentsOverlap(const WorldObject& a, const WorldObject& b) {
    float reach = (a.scale + b.scale) / 2;
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::fabs(a.y - b.y) < reach && dx * dx + dz * dz < reach * reach;
}

FileCounts documentsPerFile(const Scene& scene) {
    FileCounts counts;
    for (const WorldObject* object : scene.objects)
        if (object->kind == ObjectKind::Document && !object->sourcePath.empty()) ++counts[object->sourcePath];
    return counts;
}

// Expects a scene from which the removed documents are already gone; counted before their deletion
// they would count twice. One document present and one removed give 2, from which a later capture
// that still finds one works out 1 removed again. A removed file with no document in the scene
// keeps its count too.
FileCounts filesBegunWith(const Scene& scene, const FileCounts& removed) {
    FileCounts counts = documentsPerFile(scene);
    for (const auto& [file, count] : removed) counts[file] += count;
    return counts;
}

Arrangement captureArrangement(const Scene& scene, const Camera& camera, const FileCounts& begunWith) {
    Arrangement arrangement;
    FileCounts holds = documentsPerFile(scene);
    for (const auto& [file, count] : begunWith) {
        auto held = holds.find(file);
        std::size_t left = held == holds.end() ? 0 : held->second;
        if (count > left) arrangement.removed[file] = count - left;
    }
    DocumentIndex index{{}, arrangement};
    for (const WorldObject* object : scene.objects)
        if (object->kind == ObjectKind::Document) index.of(object);
    // Children added this frame are not world objects yet; they are kept all the same.
    for (const Collection* collection : scene.collections) {
        KeptCollection kept;
        kept.parent = index.of(collection->parent);
        for (const WorldObject* child : collection->children) kept.children.push_back(index.of(child));
        kept.layout = keptLayout(collection->layout);
        arrangement.collections.push_back(kept);
    }
    arrangement.camera = keptCamera(scene, camera);
    arrangement.bookmarks = keptBookmarks(scene);
    arrangement.skyTextured = scene.skyTextured;
    arrangement.groundTextured = scene.groundTextured;
    arrangement.groundLit = scene.groundLit;
    return arrangement;
}

RestoreReport restoreArrangement(const Arrangement& arrangement, Scene& scene, Camera& camera,
                                 const DocumentMaker& makeDocument) {
    RestoreReport report;
    const std::vector<WorldObject*> resolved = matchKeptDocuments(arrangement, scene, makeDocument, report);
    std::vector<WorldObject*> placed;
    for (WorldObject* object : resolved)
        if (object) placed.push_back(object);
    settleLeftOverDocuments(arrangement, scene, placed, report);
    for (const KeptCollection& kept : arrangement.collections) {
        Collection* collection = rebuiltCollection(kept, resolved);
        if (!collection) continue;
        scene.registerCollection(collection);
        report.collections.push_back(collection);
    }
    restoreView(arrangement, scene, camera);
    return report;
}
