#include "scene/collection.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scene/world_object.h"

namespace {

const float kChildScale = 3.0f;

void glideTo(WorldObject& object, float x, float y, float z) {
    object.targetX = x;
    object.targetY = y;
    object.targetZ = z;
    object.animating = true;
}

// The candidates not yet children join at the end, without a layout; the
// number that did. They are no world objects of the scene until its next
// frame registers them.
size_t takeChildren(Collection& collection, const std::vector<WorldObject*>& candidates) {
    size_t added = 0;
    collection.members.reserve(collection.members.count + candidates.size());
    for (WorldObject* candidate : candidates) {
        if (!collection.members.insert(candidate)) continue;
        collection.children.push_back(candidate);
        ++added;
    }
    if (added > 0) collection.pendingRegistration = true;
    return added;
}

}  // namespace

Collection::Collection(WorldObject* parentObject) : parent(parentObject) {
    float enlarged = parent->scale * 1.1f;
    if (enlarged >= kMinDocumentScale) parent->scale = std::min(enlarged, kMaxDocumentScale);
}

Collection::Collection(WorldObject* parentObject, const std::vector<WorldObject*>& kept, CollectionLayout chosen)
    : parent(parentObject) {
    takeChildren(*this, kept);
    layout = chosen;
}

void Collection::relayout() {
    if (layout == LayoutGrid)
        layoutGrid();
    else if (layout == LayoutSpiral)
        layoutSpiral();
}

bool Collection::contains(const WorldObject* object) const { return members.contains(object); }

bool Collection::addChild(WorldObject* object) { return addChildren({object}) == 1; }

bool Collection::removeChild(WorldObject* object) {
    if (!members.erase(object)) return false;
    children.erase(std::find(children.begin(), children.end(), object));
    relayout();
    return true;
}

// Children only join at the end and every child always gets a cell or a
// place on the spiral, so one layout after the batch leaves each child where
// a layout after every single addition would have left it.
size_t Collection::addChildren(const std::vector<WorldObject*>& candidates) {
    size_t added = takeChildren(*this, candidates);
    if (added > 0) relayout();
    return added;
}

// The children that stay keep their order, so the last layout of a series of
// single removals is this one.
size_t Collection::removeChildren(const std::vector<WorldObject*>& leaving) {
    size_t removed = 0;
    for (const WorldObject* object : leaving) removed += members.erase(object) ? 1 : 0;
    if (removed == 0) return 0;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](const WorldObject* child) { return !members.contains(child); }),
                   children.end());
    relayout();
    return removed;
}

// Column by column from the smallest x, each from the bottom up, in a plane 4
// beyond the parent; cells within one pitch of the parent's centre stay empty.
std::vector<Point3> gridPlaces(Point3 parentAt, std::size_t count) {
    std::vector<Point3> places;
    if (count == 0) return places;
    int pitch = static_cast<int>(kChildScale + 1);
    int r = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)) + 1));
    int columns = r + 1;
    int rows = r - 1;

    float px = parentAt.x, py = parentAt.y, pz = parentAt.z;
    float xMin = px - columns * pitch * 0.5f;
    float xMax = px + columns * pitch * 0.5f;
    float yMin = py - rows * pitch * 0.5f;
    float yMax = py + rows * pitch * 0.5f;
    // Lifted so that no cell lies below height 2.
    if (yMin < 2) {
        yMax = yMax + 2 - yMin;
        yMin = 2;
    }
    float depth = pz + 4;

    for (int j = 1; j <= columns; ++j) {
        for (int k = 1; k <= rows; ++k) {
            if (places.size() == count) return places;
            float cx = static_cast<float>(static_cast<int>(xMin + j * (xMax - xMin) / columns));
            float cy = static_cast<float>(static_cast<int>(yMin + k * (yMax - yMin) / rows));
            if (std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) <= pitch) continue;
            places.push_back({cx, cy, depth});
        }
    }
    return places;
}

void Collection::layoutGrid() {
    layout = LayoutGrid;
    size_t count = children.size();
    if (count == 0 || !parent) return;

    children.front()->scale = kChildScale;
    std::vector<Point3> places = gridPlaces({parent->x, parent->y, parent->z}, count);
    for (size_t i = 0; i < places.size(); ++i) {
        children[i]->scale = kChildScale;
        glideTo(*children[i], places[i].x, places[i].y, places[i].z);
    }
}

// An Archimedean spiral starting straight above the parent, 2 beyond it,
// gaining one start radius per turn, neighbours one spacing apart.
void Collection::layoutSpiral() {
    layout = LayoutSpiral;
    if (children.empty()) return;

    children.front()->scale = kChildScale;
    float spacing = children.front()->scale + 1;
    float radius = children.front()->scale + 1.5f;
    float growth = radius;
    float angle = 0;
    float depth = parent->z + 2;
    for (WorldObject* child : children) {
        glideTo(*child, parent->x + radius * std::sin(angle), parent->y + radius * std::cos(angle), depth);
        float step = 2 * std::asin(spacing / (2 * radius));
        angle += step;
        radius += growth * step / 6.2831852f;
    }
}

// Children are drawn a second time here, unlit and stippled, so their own
// motion advances twice per frame.
void Collection::drawLinks() const {
    glLineWidth(1);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(2, 0xF0F0);
    glDisable(GL_LIGHTING);
    glColor4f(0.2f, 0.2f, 0.9f, 0.5f);
    float px = parent->x, py = parent->y, pz = parent->z;
    glBegin(GL_LINES);
    for (const WorldObject* child : children) {
        glVertex3f(child->x, child->y, child->z);
        glVertex3f(px, py, pz);
    }
    glEnd();
    for (WorldObject* child : children) child->draw();
    glEnable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
}
