// Finding the program's radial-menu discs in a capture: each item is a disc of pale green
// (0.6, 0.7, 0.6) at half opacity, so just inside its rim every pixel is the blend of that green
// with what lies just outside. It looks only where a layout says a disc should be.
#pragma once

#include "expected_menus.h"
#include "screen.h"

namespace reliability {

struct RimProbe {
    int pairs = 0;     // inside/outside pixel pairs around the rim that lie on the screen
    int matching = 0;  // pairs where the inside is the half-opacity green over the outside
    double fraction() const { return pairs ? static_cast<double>(matching) / pairs : 0.0; }
};

RimProbe probeMenuDisc(const e2e::Image& screen, const expected::ScreenDisc& disc);
bool showsMenuDisc(const e2e::Image& screen, const expected::ScreenDisc& disc);  // most of its rim matches
bool lacksMenuDisc(const e2e::Image& screen, const expected::ScreenDisc& disc);  // hardly any of it matches

// Every ring disc of the layout is drawn / no disc of it (centre item included) is.
bool showsMenu(const e2e::Image& screen, const expected::MenuLayout& layout);
bool showsNoPartOf(const e2e::Image& screen, const expected::MenuLayout& layout);
std::string describeProbe(const e2e::Image& screen, const expected::MenuLayout& layout);  // per disc, for messages

}  // namespace reliability
