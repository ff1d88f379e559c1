// A polygon mesh built from closed solid parts, with the checks the ship must pass before it is
// written: planar convex faces, and every part closed with outward (counter-clockwise) winding.
// It knows nothing about ships; ship.cpp decides the shapes.
#pragma once

#include "world_math.hpp"

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace world_data {

// Which of the OBJ corner forms (v, v/vt, v//vn, v/vt/vn) a face is written with.
enum class CornerForm { Position, PositionTexcoord, PositionNormal, Full };

struct MeshCorner {
    int position = -1, texcoord = -1, normal = -1;  // zero-based, -1 when the form omits it
};

struct MeshFace {
    std::vector<MeshCorner> corners;
};

struct MeshPart {
    std::string name;
    bool smooth = false;
    std::vector<MeshFace> faces;
};

struct PolygonMesh {
    std::vector<Vec3> positions;
    std::vector<Vec2> texcoords;
    std::vector<Vec3> normals;
    std::vector<MeshPart> parts;

    void beginPart(const std::string& name, bool smooth = false);
    // Adds the polygon as given; its winding decides which side is outside.
    void addFace(const std::vector<Vec3>& polygon, CornerForm form);
    // Adds the polygon wound so that its normal points along `outward`.
    void addFaceFacing(std::vector<Vec3> polygon, Vec3 outward, CornerForm form);

    // Prints the first broken rule to stderr and returns false.
    bool validate() const;
    size_t triangleCount() const;
    void writeObj(std::FILE* out, const std::string& objectName) const;

    std::map<std::tuple<long, long, long>, int> positionIndex;
    std::map<std::tuple<long, long>, int> texcoordIndex;
    std::map<std::tuple<long, long, long>, int> normalIndex;
};

Vec3 polygonNormal(const std::vector<Vec3>& polygon);

}  // namespace world_data
