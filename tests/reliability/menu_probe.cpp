#include "menu_probe.h"

#include <cmath>
#include <cstdlib>

namespace reliability {

namespace {

const int kSamples = 72;         // points around the rim
const int kRimGap = 2;           // pixels inside and outside the rim; the 36-gon stays within 1 of the circle
const int kTolerance = 10;       // per channel, for blending rounding and the scene's own gradients
const double kShown = 0.5;
const double kAbsent = 0.3;
const double kGreen[3] = {0.6 * 255, 0.7 * 255, 0.6 * 255};

bool onScreen(const e2e::Image& screen, int x, int y) { return x >= 0 && y >= 0 && x < screen.width && y < screen.height; }

// How far the outside is from the green: with a disc the inside lies half that far from the
// outside, without one it equals the outside. The tolerance stays well inside that gap, and a
// pair whose outside nearly is the green tells nothing.
double distanceFromGreen(e2e::Rgb outside) {
    const int out[3] = {outside.r, outside.g, outside.b};
    double most = 0;
    for (int c = 0; c < 3; ++c) most = std::fmax(most, std::fabs(out[c] - kGreen[c]));
    return most;
}

bool informative(e2e::Rgb outside) { return distanceFromGreen(outside) >= 12; }

bool blendedOver(e2e::Rgb inside, e2e::Rgb outside) {
    double tolerance = std::fmin(kTolerance, distanceFromGreen(outside) / 4);
    const int in[3] = {inside.r, inside.g, inside.b};
    const int out[3] = {outside.r, outside.g, outside.b};
    for (int c = 0; c < 3; ++c)
        if (std::fabs(in[c] - (0.5 * out[c] + 0.5 * kGreen[c])) > tolerance) return false;
    return true;
}

}  // namespace

RimProbe probeMenuDisc(const e2e::Image& screen, const expected::ScreenDisc& disc) {
    RimProbe probe;
    for (int i = 0; i < kSamples; ++i) {
        double angle = 6.283185307179586 * i / kSamples;
        double cx = std::cos(angle), sy = std::sin(angle);
        int ix = disc.x + static_cast<int>(std::lround((disc.radius - kRimGap) * cx));
        int iy = disc.y + static_cast<int>(std::lround((disc.radius - kRimGap) * sy));
        int ox = disc.x + static_cast<int>(std::lround((disc.radius + kRimGap) * cx));
        int oy = disc.y + static_cast<int>(std::lround((disc.radius + kRimGap) * sy));
        if (!onScreen(screen, ix, iy) || !onScreen(screen, ox, oy) || !informative(screen.at(ox, oy))) continue;
        ++probe.pairs;
        if (blendedOver(screen.at(ix, iy), screen.at(ox, oy))) ++probe.matching;
    }
    return probe;
}

bool showsMenuDisc(const e2e::Image& screen, const expected::ScreenDisc& disc) {
    RimProbe probe = probeMenuDisc(screen, disc);
    return probe.pairs >= kSamples / 4 && probe.fraction() >= kShown;
}

bool lacksMenuDisc(const e2e::Image& screen, const expected::ScreenDisc& disc) {
    RimProbe probe = probeMenuDisc(screen, disc);
    return probe.pairs < kSamples / 4 || probe.fraction() <= kAbsent;
}

// The ring alone tells the menus apart; the pointer's disc lies over the centre item.
bool showsMenu(const e2e::Image& screen, const expected::MenuLayout& layout) {
    for (const expected::ScreenDisc& disc : layout.ring)
        if (!showsMenuDisc(screen, disc)) return false;
    return true;
}

bool showsNoPartOf(const e2e::Image& screen, const expected::MenuLayout& layout) {
    if (layout.hasCentre && !lacksMenuDisc(screen, layout.centre)) return false;
    for (const expected::ScreenDisc& disc : layout.ring)
        if (!lacksMenuDisc(screen, disc)) return false;
    return true;
}

std::string describeProbe(const e2e::Image& screen, const expected::MenuLayout& layout) {
    std::string text = layout.name + " rims matching:";
    auto add = [&](const expected::ScreenDisc& disc) {
        RimProbe p = probeMenuDisc(screen, disc);
        text += " \"" + disc.label + "\" " + std::to_string(p.matching) + "/" + std::to_string(p.pairs);
    };
    if (layout.hasCentre) add(layout.centre);
    for (const expected::ScreenDisc& disc : layout.ring) add(disc);
    return text;
}

}  // namespace reliability
