// One sky, evaluated per direction, then sampled onto the six box faces through the same corner
// table the program draws with; faces therefore meet without seams by construction.
#include "world_data.hpp"

#include <array>

namespace world_data {
namespace {

constexpr float kInsetLo = 0.001f;
constexpr float kInsetHi = 0.999f;

struct FaceCorner {
    Vec3 position;
    bool sHigh, tHigh;
};

struct SkyFace {
    const char* fileName;
    std::array<FaceCorner, 4> corners;

    // Corner whose texture coordinate is (s, t) on the lo/hi inset.
    Vec3 cornerAt(bool sHigh, bool tHigh) const {
        for (const FaceCorner& c : corners)
            if (c.sHigh == sHigh && c.tHigh == tHigh) return c.position;
        return {};
    }

    // The quad is affine in (s, t), so interpolating its corners finds the cube point a texel shows.
    Vec3 pointAt(float s, float t) const {
        float u = (s - kInsetLo) / (kInsetHi - kInsetLo);
        float v = (t - kInsetLo) / (kInsetHi - kInsetLo);
        Vec3 top = cornerAt(false, false) * (1 - u) + cornerAt(true, false) * u;
        Vec3 bottom = cornerAt(false, true) * (1 - u) + cornerAt(true, true) * u;
        return top * (1 - v) + bottom * v;
    }
};

// How the program draws the box: vertices and their (s, t), per face.
const std::array<SkyFace, 6> kFaces = {{
    {"posY.jpg", {{{{1, 1, -1}, true, false}, {{1, 1, 1}, true, true}, {{-1, 1, 1}, false, true}, {{-1, 1, -1}, false, false}}}},
    {"negY.jpg", {{{{-1, -1, -1}, false, true}, {{-1, -1, 1}, false, false}, {{1, -1, 1}, true, false}, {{1, -1, -1}, true, true}}}},
    {"negX.jpg", {{{{-1, 1, 1}, true, false}, {{-1, -1, 1}, true, true}, {{-1, -1, -1}, false, true}, {{-1, 1, -1}, false, false}}}},
    {"posX.jpg", {{{{1, -1, 1}, false, true}, {{1, 1, 1}, false, false}, {{1, 1, -1}, true, false}, {{1, -1, -1}, true, true}}}},
    {"negZ.jpg", {{{{1, 1, 1}, true, false}, {{1, -1, 1}, true, true}, {{-1, -1, 1}, false, true}, {{-1, 1, 1}, false, false}}}},
    {"posZ.jpg", {{{{1, -1, -1}, false, true}, {{1, 1, -1}, false, false}, {{-1, 1, -1}, true, false}, {{-1, -1, -1}, true, true}}}},
}};

// Low in the sky toward -x/+z: behind the starting view, so the first look is not into glare.
const Vec3 kSun = Vec3{-0.55f, 0.30f, 0.78f}.normalized();

const Rgb kZenith{0.17f, 0.38f, 0.78f};
const Rgb kHorizon{0.72f, 0.82f, 0.92f};
const Rgb kHorizonHaze{0.86f, 0.89f, 0.92f};
const Rgb kSunWarmth{0.22f, 0.10f, -0.06f};
const Rgb kGroundHaze{0.50f, 0.55f, 0.48f};
const Rgb kCloudLit{1.0f, 0.99f, 0.97f};
const Rgb kCloudShade{0.66f, 0.70f, 0.78f};

// Cloud deck seen as a plane overhead: clouds shrink and crowd toward the horizon. Octaves finer
// than a texel (`footprint`, in plane units) are faded out instead of aliasing into grain.
float cloudDensity(float qx, float qz, float footprint, int octaves) {
    float sum = 0, norm = 0, amplitude = 0.5f, frequency = 1.5f;
    for (int octave = 0; octave < octaves; ++octave) {
        float keep = clamp01(1.5f - 2.0f * frequency * footprint);
        float noise = valueNoise2(qx * frequency + 17.3f + 3.1f * octave, qz * frequency - 5.1f,
                                  0x5c0ffee1U + static_cast<uint32_t>(octave));
        sum += amplitude * (keep * noise + (1 - keep) * 0.5f);
        norm += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.03f;
    }
    return sum / norm;
}

float square(float v) { return v * v; }

Rgb skyColour(Vec3 d, float texelAngle) {
    float elevation = d.y;
    float up = clamp01(elevation);
    float towardSun = clamp01(d.dot(kSun));
    float sunSide = 0.5f + 0.5f * d.dot(kSun);

    Rgb colour;
    if (elevation >= 0) {
        colour = mix(kHorizon, kZenith, std::sqrt(up));
    } else {
        colour = mix(kHorizon, kGroundHaze, std::sqrt(-elevation));
        // Faint far-off fields, so the haze under the translucent ground is not one flat tone.
        float spread = 1.5f / (0.3f - elevation);
        float fields = fbm2(d.x * spread + 4.1f, d.z * spread - 2.7f, 0xf1e1dU, 3);
        colour = colour * (0.94f + 0.12f * fields * std::sqrt(-elevation));
    }
    // A pale band on both sides of the horizon softens where the sky meets the ground.
    colour = mix(colour, kHorizonHaze, 0.55f * std::exp(-std::fabs(elevation) * 16.0f));
    float lowness = square(square(1 - std::fabs(elevation)));
    colour = colour + kSunWarmth * (lowness * sunSide * sunSide * sunSide);

    if (elevation > 0) {
        float lift = elevation + 0.08f;
        float scale = 0.9f / lift;
        float qx = d.x * scale, qz = d.z * scale;
        float footprint = texelAngle * 0.9f / (lift * lift);
        float density = cloudDensity(qx, qz, footprint, 6);
        float cover = smoothstep(0.50f, 0.72f, density) * smoothstep(0.0f, 0.16f, elevation);
        // Denser toward the sun means shadowed on our side: fake self-shadowing.
        float sunward = cloudDensity(qx + kSun.x * 0.10f, qz + kSun.z * 0.10f, footprint, 4);
        float light = clamp01(0.62f + (density - sunward) * 5.0f - (density - 0.6f) * 1.2f);
        Rgb cloud = mix(kCloudShade, kCloudLit, light);
        cloud = cloud + Rgb{0.10f, 0.07f, 0.02f} * (square(towardSun) * square(towardSun) * square(towardSun));
        colour = mix(colour, cloud, cover * 0.93f);
    }

    float sun4 = square(square(towardSun));
    colour = colour + Rgb{1.0f, 0.84f, 0.60f} * (0.16f * sun4 * sun4 * sun4);
    // Only the last few degrees around the sun are worth the exp.
    if (towardSun > 0.97f) colour = colour + Rgb{1.0f, 0.93f, 0.80f} * (0.40f * std::exp(400.0f * std::log(towardSun)));
    float disc = smoothstep(0.99970f, 0.99982f, towardSun);
    colour = mix(colour, Rgb{1.0f, 0.99f, 0.93f}, disc);
    return colour;
}

Image renderFace(const SkyFace& face, int faceIndex, int size) {
    Image image(size, size);
    const float texelAngle = 1.5708f / static_cast<float>(size);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            float s = (column + 0.5f) / size, t = (row + 0.5f) / size;
            Vec3 direction = face.pointAt(s, t).normalized();
            float dither = hashUnit(column, row, faceIndex, 0x51e7U);
            image.set(column, row, skyColour(direction, texelAngle), dither);
        }
    }
    return image;
}

}  // namespace

std::vector<NamedImage> makeSkyFaces(int size) {
    std::vector<NamedImage> faces;
    for (size_t i = 0; i < kFaces.size(); ++i)
        faces.push_back({kFaces[i].fileName, renderFace(kFaces[i], static_cast<int>(i), size)});
    return faces;
}

}  // namespace world_data
