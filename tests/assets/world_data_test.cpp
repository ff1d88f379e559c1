// Checks the run folder that make-world-data writes: every file there, pictures decodable with
// power-of-two sides and drawn the way the program maps them, the ship's OBJ well formed and
// wound outward, and the generator reproducible byte for byte.
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef ORRELAN_WORLD_DATA
#error "ORRELAN_WORLD_DATA must name the generated run folder"
#endif
#ifndef ORRELAN_MAKE_WORLD_DATA
#error "ORRELAN_MAKE_WORLD_DATA must name the make-world-data program"
#endif

namespace {

namespace fs = std::filesystem;

// Paths are formed with kWorld / name. The entries below must stay relative, since joining an
// absolute path would replace the folder instead of extending it.
const fs::path kWorld = ORRELAN_WORLD_DATA;

// The six sky faces come first, then the ground and the document page. A picture added here is at
// once checked for presence, decoding, power-of-two sides and reproducible bytes, because those
// tests loop over this list.
const std::array<const char*, 8> kImages = {
    "images/posX.jpg", "images/negX.jpg", "images/posY.jpg",   "images/negY.jpg",
    "images/posZ.jpg", "images/negZ.jpg", "images/ground.jpg", "images/doc2.jpg",
};
const char* const kShip = "Models/ship01.obj";

std::vector<std::string> allFiles() {
    std::vector<std::string> files(kImages.begin(), kImages.end());
    files.push_back(kShip);
    return files;
}

// Pixels are packed RGB without row padding, so rgb holds width * height * 3 bytes. A picture that
// failed to load keeps both sides at 0, which the tests use as the sign of failure.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // row 0 = the row DevIL hands back first = texture row t = 0

    // The caller must keep x, y and c in range, as nothing is checked here. In a picture 4 wide, x
    // = 1, y = 2, c = 0 reads byte (2 * 4 + 1) * 3 = 27. The result runs from 0 to 1.
    float channel(int x, int y, int c) const {
        return rgb[(static_cast<size_t>(y) * width + x) * 3 + c] / 255.0f;
    }
    float luminance(int x, int y) const {
        return 0.3f * channel(x, y, 0) + 0.59f * channel(x, y, 1) + 0.11f * channel(x, y, 2);
    }
    // Mean luminance over a rectangle given in fractions of the picture.
    float meanLuminance(float x0, float y0, float x1, float y1) const {
        float sum = 0;
        int count = 0;
        // Both bounds are truncated and the upper one is left out: at height 512, fractions 0.06
        // to 0.085 become rows 30 to 42.
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++count)
                sum += luminance(x, y);
        // A rectangle thinner than a texel, or an empty picture, can cover nothing; it then counts
        // as black instead of dividing by zero.
        return count ? sum / count : 0;
    }
};

// Loads the way the program does: no origin override, converted to 8-bit RGB.
bool loadPicture(const fs::path& path, Picture& picture) {
    // The static initialiser runs ilInit on the first load only, and the comma expression merely
    // gives it a value to store.
    static const bool initialised = (ilInit(), true);
    (void)initialised;
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    // The conversion is tried only if the load succeeded. It is what guarantees three bytes per
    // pixel, on which the copy below relies for grey-scale files too.
    bool ok = ilLoadImage(const_cast<ILstring>(path.c_str())) == IL_TRUE &&
              ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE;
    if (ok) {
        picture.width = ilGetInteger(IL_IMAGE_WIDTH);
        picture.height = ilGetInteger(IL_IMAGE_HEIGHT);
        // The pointer refers to storage of the bound DevIL image, so the bytes are copied out
        // before that image is deleted.
        const uint8_t* data = ilGetData();
        picture.rgb.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 3);
    }
    ilDeleteImages(1, &id);
    return ok;
}

// A failure is recorded with EXPECT because the ASSERT macros cannot be used in a function that
// returns a value. The test carries on with an empty picture, so callers that divide by a side or
// index texels check the width first.
Picture loadOrFail(const std::string& relative) {
    Picture picture;
    EXPECT_TRUE(loadPicture(kWorld / relative, picture)) << relative;
    return picture;
}

// Subtracting one flips the lowest set bit and all below it, so the AND is zero only for a single
// bit: 64 & 63 is 0, while 96 & 95 leaves 64. Zero would pass that test too, hence n > 0.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WorldData, EveryFileIsThere) {
    for (const std::string& file : allFiles()) {
        EXPECT_TRUE(fs::is_regular_file(kWorld / file)) << file;
        // file_size throws for a missing file, so absence is turned into size 0 and reported as an
        // ordinary failure.
        EXPECT_GT(fs::exists(kWorld / file) ? fs::file_size(kWorld / file) : 0u, 0u) << file;
    }
}

TEST(WorldData, PicturesDecodeWithPowerOfTwoSides) {
    for (const char* image : kImages) {
        Picture picture = loadOrFail(image);
        EXPECT_TRUE(isPowerOfTwo(picture.width)) << image << " is " << picture.width << " wide";
        EXPECT_TRUE(isPowerOfTwo(picture.height)) << image << " is " << picture.height << " high";
    }
}

// Texture row t = 0 is the page's top and s = 0 its left: the title band must sit there.
TEST(WorldData, DocumentTitleBandIsAtTopLeftAsLoaded) {
    Picture page = loadOrFail("images/doc2.jpg");
    ASSERT_GT(page.width, 0);
    // Rows of the band above its title lettering, and the same rows mirrored right or down.
    float titleBand = page.meanLuminance(0.10f, 0.06f, 0.55f, 0.085f);
    float topRight = page.meanLuminance(0.75f, 0.06f, 0.92f, 0.085f);
    // The band's rows counted from the other end: 1 - 0.085 = 0.915 and 1 - 0.06 = 0.94.
    float bottomLeft = page.meanLuminance(0.10f, 0.915f, 0.55f, 0.94f);
    // The band has to be darker than both other places by more than 0.3 of the full range, so a
    // page of even brightness fails as well.
    EXPECT_LT(titleBand, topRight - 0.3f) << "title band missing or mirrored";
    EXPECT_LT(titleBand, bottomLeft - 0.3f) << "page upside down";
}

TEST(WorldData, GroundWrapsWithoutSeam) {
    Picture ground = loadOrFail("images/ground.jpg");
    // With two columns the inner step and the wrap-around step would compare the same pair, and
    // with one column a texel with itself, so the seam check would pass whatever the picture held.
    ASSERT_GT(ground.width, 2);
    // Difference between two neighbouring columns (or rows), the last one wrapping to the first.
    auto step = [&](bool alongX, int i) {
        // Gives the mean absolute channel difference across the whole line. For i = size - 1 the
        // modulo makes b = 0, which is the seam.
        float sum = 0;
        int n = alongX ? ground.height : ground.width;
        int size = alongX ? ground.width : ground.height;
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < 3; ++c) {
                int a = i, b = (i + 1) % size;
                sum += alongX ? std::fabs(ground.channel(a, k, c) - ground.channel(b, k, c))
                              : std::fabs(ground.channel(k, a, c) - ground.channel(k, b, c));
            }
        return sum / (n * 3);
    };
    // The wrap-around step must look like any step inside the picture.
    for (bool alongX : {true, false}) {
        int size = alongX ? ground.width : ground.height;
        float roughest = 0;
        // The loop stops before the last index, so the seam never counts towards the roughness it
        // is measured against.
        for (int i = 0; i + 1 < size; ++i) roughest = std::max(roughest, step(alongX, i));
        EXPECT_LE(step(alongX, size - 1), roughest) << (alongX ? "left/right" : "top/bottom") << " seam";
    }
}

// How the program draws the sky box: each face's image and its corners with (s, t) in {lo, hi}.
struct SkyCorner {
    float x, y, z;
    bool sHigh, tHigh;
};
struct SkyFace {
    const char* image;
    std::array<SkyCorner, 4> corners;
};
// Each face needs all four combinations of sHigh and tHigh and one coordinate that is the same at
// every corner; cornerAt and faceHit depend on both. Take a face's side from its corners, not its
// file name: negZ.jpg lies at z = 1 and posZ.jpg at z = -1.
const std::array<SkyFace, 6> kSkyFaces = {{
    {"images/posY.jpg", {{{1, 1, -1, true, false}, {1, 1, 1, true, true}, {-1, 1, 1, false, true}, {-1, 1, -1, false, false}}}},
    {"images/negY.jpg", {{{-1, -1, -1, false, true}, {-1, -1, 1, false, false}, {1, -1, 1, true, false}, {1, -1, -1, true, true}}}},
    {"images/negX.jpg", {{{-1, 1, 1, true, false}, {-1, -1, 1, true, true}, {-1, -1, -1, false, true}, {-1, 1, -1, false, false}}}},
    {"images/posX.jpg", {{{1, -1, 1, false, true}, {1, 1, 1, false, false}, {1, 1, -1, true, false}, {1, -1, -1, true, true}}}},
    {"images/negZ.jpg", {{{1, 1, 1, true, false}, {1, -1, 1, true, true}, {-1, -1, 1, false, true}, {-1, 1, 1, false, false}}}},
    {"images/posZ.jpg", {{{1, -1, -1, false, true}, {1, 1, -1, false, false}, {-1, 1, -1, true, false}, {-1, -1, -1, true, true}}}},
}};

struct P3 {
    float v[3];
};

P3 cornerAt(const SkyFace& face, bool sHigh, bool tHigh) {
    for (const SkyCorner& c : face.corners)
        if (c.sHigh == sHigh && c.tHigh == tHigh) return {{c.x, c.y, c.z}};
    // Reached only if a face lacks the combination asked for, which no entry of the table does.
    return {};
}

// Cube point a face shows at (u, v), where u, v run 0..1 between its lo and hi corners.
P3 facePoint(const SkyFace& face, float u, float v) {
    // Three corners fix the plane, so u or v outside 0..1 simply continues it past the edge. On
    // posY.jpg, u = 1.01 and v = 0.5 give (1.02, 1, 0), just beyond the cube's x = 1 side.
    P3 origin = cornerAt(face, false, false), alongS = cornerAt(face, true, false), alongT = cornerAt(face, false, true);
    P3 p;
    for (int i = 0; i < 3; ++i) p.v[i] = origin.v[i] + u * (alongS.v[i] - origin.v[i]) + v * (alongT.v[i] - origin.v[i]);
    return p;
}

// The face a direction hits, and where on it (u, v); faces are squares, so projecting inverts them.
int faceHit(P3 direction, float& u, float& v) {
    // The coordinate of largest size decides which pair of opposite sides is hit; on a tie the
    // earlier axis stays.
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(direction.v[i]) > std::fabs(direction.v[axis])) axis = i;
    for (size_t f = 0; f < kSkyFaces.size(); ++f) {
        P3 origin = cornerAt(kSkyFaces[f], false, false);
        // The product rejects faces on the opposite side, and a zero direction altogether. The
        // second test keeps only faces perpendicular to the axis: diagonal corners differ in both
        // directions within the face, so they agree in this coordinate only if it is the constant
        // one.
        if (origin.v[axis] * direction.v[axis] <= 0 || cornerAt(kSkyFaces[f], true, true).v[axis] != origin.v[axis])
            continue;
        P3 alongS = cornerAt(kSkyFaces[f], true, false), alongT = cornerAt(kSkyFaces[f], false, true);
        // Scaling brings the largest coordinate to 1 or -1, which puts the point on the face's
        // plane.
        float scale = 1.0f / std::fabs(direction.v[axis]);
        float du = 0, dv = 0;
        for (int i = 0; i < 3; ++i) {
            float offset = direction.v[i] * scale - origin.v[i];
            // This projects the offset on the face's side vector. Sides are 2 long, so dividing by
            // the squared length 4 gives a fraction of the side. The point (1.02, 1, 0) scales to
            // (1, 0.98, 0) and lands on posX.jpg at u = 0.5, v of about 0.01, just inside its t =
            // 0 edge.
            du += offset * (alongS.v[i] - origin.v[i]) / 4.0f;
            dv += offset * (alongT.v[i] - origin.v[i]) / 4.0f;
        }
        u = du;
        v = dv;
        return static_cast<int>(f);
    }
    return -1;
}

// For each edge of each face, 32 pairs of texels are compared: one half a texel inside the edge,
// the other where a point equally far outside falls on the adjoining face. A picture that is
// swapped, turned or mirrored shows up as a colour jump.
TEST(WorldData, SkyFacesMeetAlongEveryEdge) {
    const float lo = 0.001f, hi = 0.999f;
    std::vector<Picture> faces;
    // Loaded in table order, so faces[f] is the picture of kSkyFaces[f] and an index from faceHit
    // serves for both.
    for (const SkyFace& face : kSkyFaces) faces.push_back(loadOrFail(face.image));
    for (const Picture& p : faces) ASSERT_GT(p.width, 0);

    auto texel = [&](const Picture& p, float u, float v, int c) {
        // Maps 0..1 to the range between lo and hi, so the outermost texels may be left out: in a
        // picture 2048 wide, u = 0 gives s = 0.001 and column 2.
        float s = lo + u * (hi - lo), t = lo + v * (hi - lo);
        int x = std::min(p.width - 1, std::max(0, static_cast<int>(s * p.width)));
        int y = std::min(p.height - 1, std::max(0, static_cast<int>(t * p.height)));
        return p.channel(x, y, c);
    };
    for (size_t f = 0; f < kSkyFaces.size(); ++f) {
        for (int edge = 0; edge < 4; ++edge) {
            float worst = 0, total = 0;
            const int samples = 32;
            for (int k = 0; k < samples; ++k) {
                // The half-step offset keeps samples between 0.0156 and 0.9844 along the edge,
                // away from the corners where three faces meet.
                float along = (k + 0.5f) / samples, inside = 0.5f / faces[f].width;
                // Edges 0 and 1 are the low and high ends of u, edges 2 and 3 those of v; the
                // other coordinate runs along the edge.
                float u = edge == 0 ? inside : edge == 1 ? 1 - inside : along;
                float v = edge == 2 ? inside : edge == 3 ? 1 - inside : along;
                // A step past the edge lands on the neighbour; compare the two pictures there.
                float ou = edge == 0 ? -inside : edge == 1 ? 1 + inside : along;
                float ov = edge == 2 ? -inside : edge == 3 ? 1 + inside : along;
                float nu = 0, nv = 0;
                int neighbour = faceHit(facePoint(kSkyFaces[f], ou, ov), nu, nv);
                ASSERT_GE(neighbour, 0);
                ASSERT_NE(neighbour, static_cast<int>(f));
                float difference = 0;
                for (int c = 0; c < 3; ++c)
                    difference += std::fabs(texel(faces[f], u, v, c) - texel(faces[neighbour], nu, nv, c)) / 3;
                // The mean limit catches an edge that is off all along, the looser limit on the
                // worst sample a short break that the mean would hide. On the 0..255 scale they
                // are about 7.7 and 25.5.
                worst = std::max(worst, difference);
                total += difference / samples;
            }
            EXPECT_LT(total, 0.03f) << kSkyFaces[f].image << " edge " << edge;
            EXPECT_LT(worst, 0.10f) << kSkyFaces[f].image << " edge " << edge;
        }
    }
}

struct ObjCorner {
    long position = 0, texcoord = 0, normal = 0;  // one-based, 0 when absent
};

// Texture coordinates are only counted, since the tests check their indices and not their values.
// cornerForms collects the distinct ways in which face corners are written.
struct Obj {
    std::vector<P3> positions, normals;
    size_t texcoordCount = 0;
    std::vector<std::vector<ObjCorner>> faces;
    std::set<std::string> cornerForms;
};

// Lines with other keywords are skipped. A file that cannot be opened gives an Obj without faces,
// which the tests rule out first.
Obj readObj(const fs::path& path) {
    Obj obj;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v" || keyword == "vn") {
            P3 p{};
            words >> p.v[0] >> p.v[1] >> p.v[2];
            (keyword == "v" ? obj.positions : obj.normals).push_back(p);
        } else if (keyword == "vt") {
            ++obj.texcoordCount;
        } else if (keyword == "f") {
            std::vector<ObjCorner> face;
            std::string corner;
            while (words >> corner) {
                ObjCorner c;
                // Splits a corner at its slashes: "7" has form v, "7/2" v/vt, "7//3" v//vn and
                // "7/2/3" v/vt/vn. In "7//3" the text between the slashes is empty, so texcoord
                // stays 0 and only the normal is read.
                size_t slash = corner.find('/');
                c.position = std::atol(corner.substr(0, slash).c_str());
                std::string form = "v";
                if (slash != std::string::npos) {
                    size_t second = corner.find('/', slash + 1);
                    std::string texcoord = corner.substr(slash + 1, second == std::string::npos ? std::string::npos : second - slash - 1);
                    if (!texcoord.empty()) {
                        c.texcoord = std::atol(texcoord.c_str());
                        form += "/vt";
                    }
                    if (second != std::string::npos) {
                        c.normal = std::atol(corner.substr(second + 1).c_str());
                        form += texcoord.empty() ? "//vn" : "/vn";
                    }
                }
                obj.cornerForms.insert(form);
                face.push_back(c);
            }
            obj.faces.push_back(face);
        }
    }
    return obj;
}

// Newell's method: the sum over all edges gives a normal for any polygon, even one not quite flat,
// with a length of twice the area. A unit square in the xy plane, counter-clockwise seen from +z,
// gives (0, 0, 2). Positions must be valid one-based indices, as they are used here unchecked.
P3 windingNormal(const Obj& obj, const std::vector<ObjCorner>& face) {
    P3 n{};
    for (size_t i = 0; i < face.size(); ++i) {
        const P3& a = obj.positions[face[i].position - 1];
        const P3& b = obj.positions[face[(i + 1) % face.size()].position - 1];
        n.v[0] += (a.v[1] - b.v[1]) * (a.v[2] + b.v[2]);
        n.v[1] += (a.v[2] - b.v[2]) * (a.v[0] + b.v[0]);
        n.v[2] += (a.v[0] - b.v[0]) * (a.v[1] + b.v[1]);
    }
    return n;
}

TEST(WorldData, ShipHasPolygonsEveryCornerFormAndValidIndices) {
    Obj ship = readObj(kWorld / kShip);
    ASSERT_FALSE(ship.faces.empty());
    size_t polygons = 0;
    for (const auto& face : ship.faces) {
        EXPECT_GE(face.size(), 3u);
        // The comparison adds 1 for each face of more than three corners, so the check below
        // demands at least one that is not a triangle.
        polygons += face.size() > 3;
        for (const ObjCorner& c : face) {
            // A position is required, while texcoord and normal may be 0 for absent. Negative
            // indices, which OBJ allows as relative ones, are refused.
            EXPECT_TRUE(c.position >= 1 && c.position <= static_cast<long>(ship.positions.size())) << c.position;
            EXPECT_TRUE(c.texcoord >= 0 && c.texcoord <= static_cast<long>(ship.texcoordCount)) << c.texcoord;
            EXPECT_TRUE(c.normal >= 0 && c.normal <= static_cast<long>(ship.normals.size())) << c.normal;
        }
    }
    EXPECT_GT(polygons, 0u);
    // The sets must be equal: a missing form fails, and so does an unexpected one.
    EXPECT_EQ(ship.cornerForms, (std::set<std::string>{"v", "v/vt", "v//vn", "v/vt/vn"}));
}

// Back faces are drawn as outlines, so an inward face would show as wireframe.
TEST(WorldData, ShipFacesWindCounterClockwiseFromOutside) {
    Obj ship = readObj(kWorld / kShip);
    ASSERT_FALSE(ship.faces.empty());
    double volume = 0;
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& face : ship.faces) {
        P3 winding = windingNormal(ship, face);
        for (const ObjCorner& c : face) {
            if (c.normal == 0) continue;
            const P3& n = ship.normals[c.normal - 1];
            // A positive dot product means that the stored normal and the winding point to the
            // same side. Neither needs unit length, as only the sign counts.
            EXPECT_GT(n.v[0] * winding.v[0] + n.v[1] * winding.v[1] + n.v[2] * winding.v[2], 0) << "normal against winding";
        }
        const P3& a = ship.positions[face[0].position - 1];
        // Cuts the face into a fan around its first corner, so a quad gives two triangles.
        for (size_t i = 1; i + 1 < face.size(); ++i) {
            const P3& b = ship.positions[face[i].position - 1];
            const P3& c = ship.positions[face[i + 1].position - 1];
            // Adds the signed volume of the tetrahedron between the triangle and the origin. For
            // (1,0,0), (0,1,0), (0,0,1) it is 1/6, and reversing the winding makes it -1/6. Over a
            // closed solid the sum is the enclosed volume, wherever the origin lies, and is
            // negative if the solid is wound inward.
            volume += (a.v[0] * (b.v[1] * c.v[2] - b.v[2] * c.v[1]) + a.v[1] * (b.v[2] * c.v[0] - b.v[0] * c.v[2]) +
                       a.v[2] * (b.v[0] * c.v[1] - b.v[1] * c.v[0])) / 6.0;
        }
        for (const ObjCorner& c : face) {
            lowest = std::min(lowest, ship.positions[c.position - 1].v[1]);
            highest = std::max(highest, ship.positions[c.position - 1].v[1]);
        }
    }
    EXPECT_GT(volume, 0.5) << "solids wound inside out";
    EXPECT_NEAR(lowest, 0.0f, 0.01f) << "should stand on y = 0";
    EXPECT_TRUE(highest > 1.0f && highest < 8.0f) << highest;
}

TEST(WorldData, GeneratorWritesTheSameBytesEveryRun) {
    // The process id keeps test processes running side by side out of each other's folders; the
    // removal below clears what an earlier process with the same id may have left.
    const fs::path base = fs::temp_directory_path() / ("world-data-test-" + std::to_string(getpid()));
    fs::remove_all(base);
    const fs::path first = base / "first", second = base / "second";
    for (const fs::path& run : {first, second}) {
        // The quotes keep a path with spaces as one word for the shell.
        std::string command = std::string("'") + ORRELAN_MAKE_WORLD_DATA + "' '" + run.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const std::string& file : allFiles()) {
        std::string a = readBytes(first / file), b = readBytes(second / file);
        // Two unreadable files would both read as empty and compare equal, so emptiness is checked
        // separately.
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_TRUE(a == b) << file << " differs between runs";
    }
    fs::remove_all(base);
}

}  // namespace
