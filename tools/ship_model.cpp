// Positions are quantised to the precision the OBJ text keeps, before any check runs, so the
// checks judge the geometry exactly as a reader will see it.
#include "ship_model.hpp"

#include <algorithm>
#include <cmath>

namespace world_data {
namespace {

// Collects polygons into an indexed mesh, checks it and prints it as OBJ text. beginPart has to
// come before any face, because addFace appends to the last part. Faces share positions, texture
// coordinates and normals through maps keyed on rounded integers, and corners hold zero-based
// indices into those arrays, with -1 for a missing one. validate needs the finished mesh, as a
// part counts as closed only once all its faces are in; writeObj checks nothing itself.
constexpr float kQuantum = 1e-5f;

// Integer keys let corners computed by different faces merge despite tiny float differences:
// 0.123456 and 0.123459 both become 12346, which dequantise turns back into 0.12346.
long quantise(float v) { return std::lround(v / kQuantum); }
float dequantise(long q) { return static_cast<float>(q) * kQuantum; }

Vec3 cornerPosition(const PolygonMesh& mesh, const MeshFace& face, size_t i) {
    return mesh.positions[static_cast<size_t>(face.corners[i].position)];
}

std::vector<Vec3> facePolygon(const PolygonMesh& mesh, const MeshFace& face) {
    std::vector<Vec3> polygon;
    for (size_t i = 0; i < face.corners.size(); ++i) polygon.push_back(cornerPosition(mesh, face, i));
    return polygon;
}

// Box-style projection: good enough for a model drawn untextured, and always defined.
Vec2 projectTexcoord(Vec3 p, Vec3 normal) {
    float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    // Drops the axis the normal leans on most, so the face is not projected edge-on. A normal of
    // (0, 0.9, 0.1) uses x and z, and a point at x = 2 gets u = 1.0. Ties go to x first, then y,
    // so even a zero normal picks a branch.
    if (ax >= ay && ax >= az) return {p.z * 0.25f + 0.5f, p.y * 0.25f};
    if (ay >= az) return {p.x * 0.25f + 0.5f, p.z * 0.25f + 0.5f};
    return {p.x * 0.25f + 0.5f, p.y * 0.25f};
}

bool checkFaceShape(const std::vector<Vec3>& polygon, const std::string& where) {
    Vec3 normal = polygonNormal(polygon);
    // The normal's length is twice the face's area, so this also rejects slivers, and it must
    // precede the normalising below.
    if (polygon.size() < 3 || normal.length() < 1e-6f) {
        std::fprintf(stderr, "make-world-data: degenerate face in %s\n", where.c_str());
        return false;
    }
    normal = normal.normalized();
    float extent = 0;
    // The flatness tolerance grows with the face, as rounded corners tilt a large face's plane
    // further from its far corners. An extent of 2 allows 0.0004.
    for (const Vec3& p : polygon) extent = std::max(extent, (p - polygon[0]).length());
    for (const Vec3& p : polygon)
        if (std::fabs((p - polygon[0]).dot(normal)) > 2e-4f + 1e-4f * extent) {
            std::fprintf(stderr, "make-world-data: non-planar face in %s\n", where.c_str());
            return false;
        }
    for (size_t i = 0; i < polygon.size(); ++i) {
        Vec3 a = polygon[i], b = polygon[(i + 1) % polygon.size()], c = polygon[(i + 2) % polygon.size()];
        if ((b - a).length() < 1e-5f) {
            std::fprintf(stderr, "make-world-data: repeated corner in %s\n", where.c_str());
            return false;
        }
        // A corner turning against the face normal makes a dent, which would break the fan from
        // corner 0 used for volume and triangle counts. Collinear corners pass.
        if ((b - a).cross(c - b).dot(normal) < -1e-6f) {
            std::fprintf(stderr, "make-world-data: non-convex face in %s\n", where.c_str());
            return false;
        }
    }
    return true;
}

// Closed with consistent winding: every directed edge has its reverse in the same part.
bool checkClosed(const PolygonMesh& mesh, const MeshPart& part) {
    // Edges are keyed by position index, which works only because addFace gives equal points one
    // index.
    std::map<std::pair<int, int>, int> edges;
    for (const MeshFace& face : part.faces)
        for (size_t i = 0; i < face.corners.size(); ++i)
            ++edges[{face.corners[i].position, face.corners[(i + 1) % face.corners.size()].position}];
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        // If one face runs 4 to 7, exactly one other must run 7 to 4. A count of 2 means two faces
        // wind the same way along that edge or too many meet there.
        if (count != 1 || reverse == edges.end() || reverse->second != 1) {
            Vec3 p = mesh.positions[static_cast<size_t>(edge.first)];
            std::fprintf(stderr, "make-world-data: part %s is open or inconsistently wound near (%g, %g, %g)\n",
                         part.name.c_str(), p.x, p.y, p.z);
            return false;
        }
    }
    return true;
}

// Sums signed tetrahedra from the origin to each fanned triangle. For a closed part the origin's
// place doesn't matter, and the sum is positive when faces wind counter-clockwise seen from
// outside.
float signedVolume(const PolygonMesh& mesh, const MeshPart& part) {
    float volume = 0;
    for (const MeshFace& face : part.faces) {
        Vec3 a = cornerPosition(mesh, face, 0);
        for (size_t i = 1; i + 1 < face.corners.size(); ++i)
            volume += a.dot(cornerPosition(mesh, face, i).cross(cornerPosition(mesh, face, i + 1))) / 6.0f;
    }
    return volume;
}

}  // namespace

// Newell's method: summing over all edges copes with collinear corners and slight warping, where a
// single cross product could fail. A unit square wound counter-clockwise in the xy plane gives (0,
// 0, 2), twice its area along the normal.
Vec3 polygonNormal(const std::vector<Vec3>& polygon) {
    Vec3 n{};
    for (size_t i = 0; i < polygon.size(); ++i) {
        Vec3 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        n = n + Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    return n;
}

void PolygonMesh::beginPart(const std::string& name, bool smooth) { parts.push_back({name, smooth, {}}); }

void PolygonMesh::addFace(const std::vector<Vec3>& polygon, CornerForm form) {
    MeshFace face;
    std::vector<Vec3> snapped;
    for (const Vec3& p : polygon) {
        auto key = std::make_tuple(quantise(p.x), quantise(p.y), quantise(p.z));
        // emplace keeps an existing entry, so the proposed index, the next free slot, counts only
        // when inserted is true. The push must then follow at once to keep map and array in step.
        auto [it, inserted] = positionIndex.emplace(key, static_cast<int>(positions.size()));
        if (inserted)
            positions.push_back({dequantise(std::get<0>(key)), dequantise(std::get<1>(key)), dequantise(std::get<2>(key))});
        snapped.push_back(positions[static_cast<size_t>(it->second)]);
        face.corners.push_back({it->second, -1, -1});
    }
    // Taken from the rounded corners, so the normal fits the geometry that gets written. All
    // corners share it, even in a smooth part.
    Vec3 normal = polygonNormal(snapped).normalized();
    bool wantsTexcoord = form == CornerForm::PositionTexcoord || form == CornerForm::Full;
    bool wantsNormal = form == CornerForm::PositionNormal || form == CornerForm::Full;
    for (size_t i = 0; i < snapped.size(); ++i) {
        if (wantsTexcoord) {
            Vec2 uv = projectTexcoord(snapped[i], normal);
            auto key = std::make_tuple(quantise(uv.x), quantise(uv.y));
            auto [it, inserted] = texcoordIndex.emplace(key, static_cast<int>(texcoords.size()));
            if (inserted) texcoords.push_back({dequantise(std::get<0>(key)), dequantise(std::get<1>(key))});
            face.corners[i].texcoord = it->second;
        }
        if (wantsNormal) {
            auto key = std::make_tuple(quantise(normal.x), quantise(normal.y), quantise(normal.z));
            auto [it, inserted] = normalIndex.emplace(key, static_cast<int>(normals.size()));
            if (inserted)
                normals.push_back({dequantise(std::get<0>(key)), dequantise(std::get<1>(key)), dequantise(std::get<2>(key))});
            face.corners[i].normal = it->second;
        }
    }
    parts.back().faces.push_back(face);
}

void PolygonMesh::addFaceFacing(std::vector<Vec3> polygon, Vec3 outward, CornerForm form) {
    // Reversing from the second corner flips the winding but keeps the first corner in place: 0 1
    // 2 3 becomes 0 3 2 1.
    if (polygonNormal(polygon).dot(outward) < 0) std::reverse(polygon.begin() + 1, polygon.end());
    addFace(polygon, form);
}

bool PolygonMesh::validate() const {
    for (const MeshPart& part : parts) {
        for (const MeshFace& face : part.faces) {
            std::vector<Vec3> polygon = facePolygon(*this, face);
            if (!checkFaceShape(polygon, part.name)) return false;
            for (const MeshCorner& corner : face.corners)
                if (corner.normal >= 0 &&
                    normals[static_cast<size_t>(corner.normal)].dot(polygonNormal(polygon)) <= 0) {
                    std::fprintf(stderr, "make-world-data: normal against winding in %s\n", part.name.c_str());
                    return false;
                }
        }
        // Closure is tested before volume because the volume of an open part would depend on where
        // the origin lies.
        if (!checkClosed(*this, part)) return false;
        if (signedVolume(*this, part) <= 0) {
            std::fprintf(stderr, "make-world-data: part %s is wound inside out\n", part.name.c_str());
            return false;
        }
    }
    return true;
}

size_t PolygonMesh::triangleCount() const {
    size_t count = 0;
    for (const MeshPart& part : parts)
        for (const MeshFace& face : part.faces) count += face.corners.size() - 2;
    // A quad adds 2 triangles. Fewer than two corners would wrap the unsigned subtraction, but
    // validate rejects such faces.
    return count;
}

void PolygonMesh::writeObj(std::FILE* out, const std::string& objectName) const {
    std::fprintf(out, "# %s: generated by make-world-data, edit the generator rather than this file.\n",
                 objectName.c_str());
    std::fprintf(out, "# %zu positions, %zu texture coordinates, %zu normals, %zu triangles once fanned.\n",
                 positions.size(), texcoords.size(), normals.size(), triangleCount());
    std::fprintf(out, "o %s\n", objectName.c_str());
    // Five decimals match kQuantum, so printing loses none of the precision that was checked.
    for (const Vec3& p : positions) std::fprintf(out, "v %.5f %.5f %.5f\n", p.x, p.y, p.z);
    for (const Vec2& t : texcoords) std::fprintf(out, "vt %.5f %.5f\n", t.x, t.y);
    for (const Vec3& n : normals) std::fprintf(out, "vn %.5f %.5f %.5f\n", n.x, n.y, n.z);
    for (const MeshPart& part : parts) {
        std::fprintf(out, "g %s\n", part.name.c_str());
        std::fprintf(out, "s %s\n", part.smooth ? "1" : "off");
        for (const MeshFace& face : part.faces) {
            std::fprintf(out, "f");
            // OBJ counts from 1, so index 0 prints as 1, and numbering runs across the whole file
            // rather than restarting per group. A corner with a normal but no texture coordinate
            // needs the double slash to keep the normal in third place.
            for (const MeshCorner& c : face.corners) {
                if (c.texcoord < 0 && c.normal < 0)
                    std::fprintf(out, " %d", c.position + 1);
                else if (c.normal < 0)
                    std::fprintf(out, " %d/%d", c.position + 1, c.texcoord + 1);
                else if (c.texcoord < 0)
                    std::fprintf(out, " %d//%d", c.position + 1, c.normal + 1);
                else
                    std::fprintf(out, " %d/%d/%d", c.position + 1, c.texcoord + 1, c.normal + 1);
            }
            std::fprintf(out, "\n");
        }
    }
}

}  // namespace world_data
