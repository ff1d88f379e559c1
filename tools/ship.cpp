// A three-masted square-rigger in low poly. Built with the bow toward +x, then turned half a
// circle about y so the bow faces the starting camera. Model units: about 6 long, 4.6 tall, keel
// resting on y = 0. Every solid is closed; sails are thin slabs so no face is ever seen from behind.
#include "ship_model.hpp"
#include "world_data.hpp"

#include <cmath>

namespace world_data {
namespace {

constexpr float kPi = 3.14159265f;

// Cross-section of the hull at its widest station, as (z, y) with y = 0 at deck level.
// Hull sides, flat bottom, bulwarks and the deck between them form one closed loop.
const std::vector<Vec2> kHullProfile = {
    {0.70f, 0.16f},   {0.70f, 0.0f},   {0.68f, -0.22f}, {0.62f, -0.44f}, {0.50f, -0.62f},  {0.32f, -0.74f},
    {0.12f, -0.80f},  {-0.12f, -0.80f}, {-0.32f, -0.74f}, {-0.50f, -0.62f}, {-0.62f, -0.44f}, {-0.68f, -0.22f},
    {-0.70f, 0.0f},   {-0.70f, 0.16f}, {-0.65f, 0.16f}, {-0.65f, 0.0f},  {0.65f, 0.0f},     {0.65f, 0.16f},
};

struct Station {
    float x, scale;
};

// Every station is the profile scaled about its deck centre and raised by the sheer; scaling
// keeps opposite edges of each side panel parallel, which is what keeps the panels planar.
const std::vector<Station> kStations = {
    {-2.30f, 0.80f}, {-1.95f, 0.88f}, {-1.40f, 0.95f}, {-0.70f, 1.00f}, {0.10f, 1.00f},
    {0.85f, 0.96f},  {1.45f, 0.86f},  {1.90f, 0.70f},  {2.25f, 0.48f},
};

float deckHeight(float x) { return 0.80f + 0.10f * (x / 2.3f) * (x / 2.3f); }

struct ShipBuilder {
    PolygonMesh mesh;

    static Vec3 place(Vec3 p) { return {-p.x, p.y, -p.z}; }

    void face(std::vector<Vec3> polygon, CornerForm form) {
        for (Vec3& p : polygon) p = place(p);
        mesh.addFace(polygon, form);
    }

    void faceFacing(std::vector<Vec3> polygon, Vec3 outward, CornerForm form) {
        for (Vec3& p : polygon) p = place(p);
        mesh.addFaceFacing(polygon, place(outward), form);
    }

    Vec3 hullPoint(const Station& station, Vec2 profilePoint) const {
        return {station.x, deckHeight(station.x) + station.scale * profilePoint.y, station.scale * profilePoint.x};
    }

    void addHull() {
        mesh.beginPart("hull", true);
        const size_t n = kHullProfile.size();
        for (size_t i = 0; i + 1 < kStations.size(); ++i)
            for (size_t k = 0; k < n; ++k) {
                Vec2 a = kHullProfile[k], b = kHullProfile[(k + 1) % n];
                face({hullPoint(kStations[i], a), hullPoint(kStations[i], b), hullPoint(kStations[i + 1], b),
                      hullPoint(kStations[i + 1], a)},
                     CornerForm::PositionNormal);
            }
        const Station& bow = kStations.back();
        Vec3 stem{bow.x + 0.40f, deckHeight(bow.x) + 0.16f * bow.scale + 0.08f, 0};
        for (size_t k = 0; k < n; ++k)
            face({hullPoint(bow, kHullProfile[k]), hullPoint(bow, kHullProfile[(k + 1) % n]), stem},
                 CornerForm::PositionNormal);
        addTransom(kStations.front());
    }

    // The stern end, split into convex pieces: the hull below the deck and the two bulwark ends.
    void addTransom(const Station& stern) {
        const Vec3 aft{-1, 0, 0};
        std::vector<Vec3> below;
        for (size_t k = 2; k <= 12; ++k) below.push_back(hullPoint(stern, kHullProfile[k]));
        for (size_t k = 15; k <= 16; ++k) below.push_back(hullPoint(stern, kHullProfile[k]));
        below.push_back(hullPoint(stern, kHullProfile[1]));
        faceFacing(below, aft, CornerForm::PositionNormal);
        faceFacing({hullPoint(stern, kHullProfile[0]), hullPoint(stern, kHullProfile[1]),
                    hullPoint(stern, kHullProfile[16]), hullPoint(stern, kHullProfile[17])},
                   aft, CornerForm::PositionNormal);
        faceFacing({hullPoint(stern, kHullProfile[12]), hullPoint(stern, kHullProfile[13]),
                    hullPoint(stern, kHullProfile[14]), hullPoint(stern, kHullProfile[15])},
                   aft, CornerForm::PositionNormal);
    }

    void addBox(const std::string& name, Vec3 lo, Vec3 hi, CornerForm form) {
        mesh.beginPart(name);
        Vec3 c = (lo + hi) * 0.5f;
        auto corner = [&](int i) { return Vec3{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
        const int sides[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        for (const auto& s : sides) {
            std::vector<Vec3> quad{corner(s[0]), corner(s[1]), corner(s[2]), corner(s[3])};
            Vec3 centre = (quad[0] + quad[2]) * 0.5f;
            faceFacing(quad, centre - c, form);
        }
    }

    // Tapered n-sided spar from `start` to `end`. The foot cap is written in `footForm` so that
    // the rarer corner forms sit where no one looks (inside the hull).
    void addSpar(const std::string& name, Vec3 start, Vec3 end, float startRadius, float endRadius, int sides,
                 CornerForm form, CornerForm footForm) {
        mesh.beginPart(name);
        Vec3 axis = (end - start).normalized();
        Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        Vec3 u = axis.cross(helper).normalized(), w = axis.cross(u);
        std::vector<Vec3> foot, head;
        for (int k = 0; k < sides; ++k) {
            float angle = 2 * kPi * (k + 0.5f) / sides;
            Vec3 radial = u * std::cos(angle) + w * std::sin(angle);
            foot.push_back(start + radial * startRadius);
            head.push_back(end + radial * endRadius);
        }
        for (int k = 0; k < sides; ++k) {
            int next = (k + 1) % sides;
            Vec3 middle = (foot[k] + foot[next] + head[k] + head[next]) * 0.25f;
            Vec3 axisPoint = (start + end) * 0.5f;
            faceFacing({foot[k], foot[next], head[next], head[k]}, middle - axisPoint - axis * (middle - axisPoint).dot(axis),
                       form);
        }
        faceFacing(head, axis, form);
        faceFacing(foot, axis * -1.0f, footForm);
    }

    // Square sail hanging from a yard, bellied toward the bow. Rows are straight across the
    // ship, so each strip between two rows is a planar trapezoid; the slab has a back and edges.
    void addSquareSail(const std::string& name, float mastX, float top, float bottom, float topHalfWidth,
                       float bottomHalfWidth, float belly) {
        mesh.beginPart(name);
        const int rows = 5;
        const float thickness = 0.025f, offset = 0.09f;
        struct Row {
            float x, y, halfWidth;
        };
        std::vector<Row> r;
        for (int j = 0; j <= rows; ++j) {
            float f = static_cast<float>(j) / rows;
            float bulge = belly * std::sin(kPi * std::pow(f, 0.8f));
            r.push_back({mastX + offset + bulge, mix(top, bottom, f), mix(topHalfWidth, bottomHalfWidth, f)});
        }
        auto at = [&](int j, float side, float back) { return Vec3{r[j].x - back * thickness, r[j].y, side * r[j].halfWidth}; };
        for (int j = 0; j < rows; ++j) {
            faceFacing({at(j, -1, 0), at(j, 1, 0), at(j + 1, 1, 0), at(j + 1, -1, 0)}, {1, 0, 0}, CornerForm::Full);
            faceFacing({at(j, -1, 1), at(j, 1, 1), at(j + 1, 1, 1), at(j + 1, -1, 1)}, {-1, 0, 0}, CornerForm::Full);
            for (float side : {-1.0f, 1.0f})
                faceFacing({at(j, side, 0), at(j + 1, side, 0), at(j + 1, side, 1), at(j, side, 1)}, {0, 0, side},
                           CornerForm::Full);
        }
        faceFacing({at(0, -1, 0), at(0, 1, 0), at(0, 1, 1), at(0, -1, 1)}, {0, 1, 0}, CornerForm::Full);
        faceFacing({at(rows, -1, 0), at(rows, 1, 0), at(rows, 1, 1), at(rows, -1, 1)}, {0, -1, 0}, CornerForm::Full);
    }

    // Triangular sail in the ship's centre plane, as a thin prism.
    void addJib(Vec2 tack, Vec2 head, Vec2 clew) {
        mesh.beginPart("jib");
        const float half = 0.012f;
        Vec2 corners[3] = {tack, head, clew};
        auto at = [&](int i, float side) { return Vec3{corners[i].x, corners[i].y, side * half}; };
        faceFacing({at(0, 1), at(1, 1), at(2, 1)}, {0, 0, 1}, CornerForm::Full);
        faceFacing({at(0, -1), at(1, -1), at(2, -1)}, {0, 0, -1}, CornerForm::Full);
        Vec2 centre{(tack.x + head.x + clew.x) / 3, (tack.y + head.y + clew.y) / 3};
        for (int i = 0; i < 3; ++i) {
            int j = (i + 1) % 3;
            Vec2 mid{(corners[i].x + corners[j].x) / 2 - centre.x, (corners[i].y + corners[j].y) / 2 - centre.y};
            faceFacing({at(i, -1), at(j, -1), at(j, 1), at(i, 1)}, {mid.x, mid.y, 0}, CornerForm::Full);
        }
    }

    struct Mast {
        const char* name;
        float x, foot, head, footRadius, headRadius;
    };

    struct Sail {
        const char* name;
        float mastX, top, bottom, topHalfWidth, bottomHalfWidth, belly;
    };

    void addRig() {
        const Mast masts[] = {
            {"mast_fore", 1.30f, 0.45f, 4.05f, 0.065f, 0.035f},
            {"mast_main", -0.10f, 0.40f, 4.60f, 0.075f, 0.040f},
            {"mast_mizzen", -1.60f, 0.50f, 3.45f, 0.060f, 0.032f},
        };
        // Hidden mast feet carry the bare-position and position/texcoord corner forms.
        const CornerForm footForms[] = {CornerForm::Position, CornerForm::PositionTexcoord, CornerForm::Full};
        for (int i = 0; i < 3; ++i) {
            const Mast& m = masts[i];
            addSpar(m.name, {m.x, m.foot, 0}, {m.x, m.head, 0}, m.footRadius, m.headRadius, 8, CornerForm::Full, footForms[i]);
        }
        const Sail sails[] = {
            {"sail_fore_course", 1.30f, 2.02f, 1.28f, 0.84f, 0.92f, 0.20f},
            {"sail_fore_topsail", 1.30f, 3.30f, 2.14f, 0.62f, 0.80f, 0.18f},
            {"sail_main_course", -0.10f, 2.22f, 1.30f, 0.94f, 1.02f, 0.22f},
            {"sail_main_topsail", -0.10f, 3.72f, 2.36f, 0.70f, 0.90f, 0.20f},
            {"sail_mizzen", -1.60f, 2.92f, 1.78f, 0.56f, 0.66f, 0.15f},
        };
        int yard = 0;
        for (const Sail& s : sails) {
            addSquareSail(s.name, s.mastX, s.top, s.bottom, s.topHalfWidth, s.bottomHalfWidth, s.belly);
            float yardX = s.mastX + 0.07f, yardY = s.top + 0.035f, half = s.topHalfWidth + 0.12f;
            addSpar("yard_" + std::to_string(++yard), {yardX, yardY, -half}, {yardX, yardY, half}, 0.032f, 0.032f, 6,
                    CornerForm::Full, CornerForm::Full);
        }
        addSpar("bowsprit", {2.05f, 0.92f, 0}, {3.35f, 1.48f, 0}, 0.055f, 0.03f, 6, CornerForm::Full, CornerForm::Full);
        addJib({3.18f, 1.48f}, {1.40f, 3.62f}, {2.30f, 1.22f});
        addBox("flag", {-0.06f, 4.30f, -0.012f}, {0.46f, 4.56f, 0.012f}, CornerForm::Full);
    }

    void addDeckWork() {
        addBox("stern_cabin", {-2.22f, 0.80f, -0.46f}, {-1.30f, 1.30f, 0.46f}, CornerForm::Full);
        addBox("stern_cabin_roof", {-2.27f, 1.30f, -0.50f}, {-1.25f, 1.35f, 0.50f}, CornerForm::Full);
        addBox("hatch", {0.40f, 0.80f, -0.26f}, {0.82f, 0.98f, 0.26f}, CornerForm::Full);
        addBox("rudder", {-2.42f, 0.30f, -0.035f}, {-2.30f, 0.98f, 0.035f}, CornerForm::Full);
    }
};

}  // namespace

bool writeShipObj(const std::string& path) {
    ShipBuilder ship;
    ship.addHull();
    ship.addDeckWork();
    ship.addRig();
    if (!ship.mesh.validate()) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "make-world-data: cannot write %s\n", path.c_str());
        return false;
    }
    ship.mesh.writeObj(out, "ship01");
    return std::fclose(out) == 0;
}

}  // namespace world_data
