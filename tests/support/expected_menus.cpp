#include "expected_menus.h"

#include <algorithm>
#include <cmath>

namespace expected {

namespace {

// Up to four ring items fit the first ring radius at the full item size: the items' inner edges
// then just touch the centre item. More items push the ring out until neighbours are 20 apart;
// beyond a radius of 300 the ring stays there and its items shrink to keep that gap.
constexpr float kRingRadius = 230;
constexpr float kMaxRingRadius = 300;
constexpr float kRingItemRadius = 150;
constexpr float kItemGap = 20;
constexpr float kCentreItemRadius = 80;
constexpr double kFullTurn = 6.2831852;

// An item's centre relative to the menu centre, y up.
struct Offset {
    float x, y;
};

// Item 0 straight up, the others clockwise at equal angles. The angle and both of its sines are
// single precision, and each coordinate is truncated toward zero to a whole pixel.
std::vector<Offset> ringOffsets(size_t count, float ringRadius) {
    std::vector<Offset> offsets;
    const float step = static_cast<float>(kFullTurn / count);
    float angle = 0;
    for (size_t i = 0; i < count; ++i, angle += step) {
        float across = static_cast<float>(std::sin(angle));
        float up = static_cast<float>(std::cos(angle));
        offsets.push_back({std::trunc(ringRadius * across), std::trunc(ringRadius * up)});
    }
    return offsets;
}

float apart(const Offset& a, const Offset& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The ring's offsets and its items' radius for that many items.
std::vector<Offset> crowdedRing(size_t count, float* itemRadius) {
    *itemRadius = kRingItemRadius;
    std::vector<Offset> offsets = ringOffsets(count, kRingRadius);
    if (count < 2 || apart(offsets[0], offsets[1]) >= 2 * kRingItemRadius + kItemGap) return offsets;
    float needed = static_cast<float>((2 * kRingItemRadius + kItemGap) / (2 * std::sin(kFullTurn / 2 / count)));
    if (needed < kMaxRingRadius) return ringOffsets(count, needed);
    offsets = ringOffsets(count, kMaxRingRadius);
    *itemRadius = std::trunc((apart(offsets[0], offsets[1]) - kItemGap) / 2);
    return offsets;
}

// The shift along one axis that brings the ring's items, `reach` beyond their centres, inside
// [0, limit]: the far edge is tried first, so a ring too big for the screen meets its far edge.
float fitShift(float centre, float lowest, float highest, float reach, float limit) {
    if (limit < centre + highest + reach) return limit - (centre + highest + reach);
    if (centre + lowest - reach < 0) return -(centre + lowest - reach);
    return 0;
}

// The extremes of the items' centres.
struct Bounds {
    float minX = 10000000, maxX = -10000000, minY = 10000000, maxY = -10000000;
};
Bounds boundsOf(const std::vector<Offset>& offsets) {
    Bounds b;
    for (const Offset& o : offsets) {
        b.minX = std::min(b.minX, o.x);
        b.maxX = std::max(b.maxX, o.x);
        b.minY = std::min(b.minY, o.y);
        b.maxY = std::max(b.maxY, o.y);
    }
    return b;
}

// A ring sized to whole labels. A line's ink reaches 17 rows above its baseline and 5 below;
// a second line is 29 rows lower; the lines' ink together is centred on the disc, and the disc
// holds it 8 pixels inside its rim, never smaller than the centre item.
constexpr int kInkAbove = 17, kInkBelow = 5, kLinePitch = 29, kLabelMargin = 8;

struct LabelLines {
    std::vector<std::string> lines;
    std::vector<int> baselines;
    int reach = 0;  // the radius a disc needs for them
};

LabelLines arranged(std::vector<std::string> lines, const LabelWidth& labelWidth) {
    LabelLines label;
    label.lines = std::move(lines);
    const int count = static_cast<int>(label.lines.size());
    const int top = (kInkAbove + kInkBelow + kLinePitch * (count - 1)) / 2;  // rows from the centre, truncated
    double reach = 0;
    for (int i = 0; i < count; ++i) {
        const int baseline = top - kInkAbove - kLinePitch * i;
        label.baselines.push_back(baseline);
        const int w = labelWidth(label.lines[i]);
        const int right = w - w / 2;  // drawn from the centre less half the width, truncated
        reach = std::max({reach, std::hypot(right, baseline + kInkAbove), std::hypot(right, baseline - kInkBelow)});
    }
    label.reach = static_cast<int>(std::ceil(reach)) + kLabelMargin;
    return label;
}

// At the space that leaves the wider of the two lines the narrowest.
LabelLines wrapped(const std::string& text, const LabelWidth& labelWidth) {
    std::vector<std::string> best = {text};
    int narrowest = labelWidth(text);
    for (size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', space + 1)) {
        std::string first = text.substr(0, space), second = text.substr(space + 1);
        int wider = std::max(labelWidth(first), labelWidth(second));
        if (!first.empty() && !second.empty() && wider < narrowest) {
            narrowest = wider;
            best = {first, second};
        }
    }
    return arranged(best, labelWidth);
}

// Labels start on one line; while the ring is too big for the screen, the label that sets the
// discs' size is wrapped, as long as that makes it smaller. A screen too small even so gets the
// ring and its discs scaled down to it.
std::vector<Offset> ringForLabels(const std::vector<std::string>& texts, int width, int height,
                                  const LabelWidth& labelWidth, std::vector<LabelLines>* labels, float* itemRadius) {
    labels->clear();
    for (const std::string& text : texts) labels->push_back(arranged({text}, labelWidth));
    for (;;) {
        size_t widest = 0;
        for (size_t i = 0; i < labels->size(); ++i)
            if ((*labels)[i].reach > (*labels)[widest].reach) widest = i;
        const int radius = std::max(static_cast<int>(kCentreItemRadius), (*labels)[widest].reach);
        float ring = kCentreItemRadius + radius + kItemGap;
        if (texts.size() >= 2)
            ring = std::max(ring, static_cast<float>((2 * radius + kItemGap) / (2 * std::sin(kFullTurn / 2 / texts.size()))));
        ring = std::ceil(ring) + 1;
        std::vector<Offset> offsets = ringOffsets(texts.size(), ring);
        const Bounds b = boundsOf(offsets);
        const float across = b.maxX - b.minX + 2 * radius, up = b.maxY - b.minY + 2 * radius;
        *itemRadius = static_cast<float>(radius);
        if (across <= width && up <= height) return offsets;
        LabelLines twoLines = wrapped(texts[widest], labelWidth);
        if ((*labels)[widest].lines.size() == 1 && twoLines.reach < (*labels)[widest].reach) {
            (*labels)[widest] = twoLines;
            continue;
        }
        const float scale = std::min(width / across, height / up);
        *itemRadius = std::floor(radius * scale);
        return ringOffsets(texts.size(), ring * scale);
    }
}

MenuLayout layOut(const std::string& name, const char* centreLabel, const std::vector<std::string>& labels, int x,
                  int y, int width, int height, const LabelWidth& labelWidth = nullptr) {
    float itemRadius = kRingItemRadius;
    std::vector<LabelLines> wholeLabels;
    std::vector<Offset> offsets = labelWidth ? ringForLabels(labels, width, height, labelWidth, &wholeLabels, &itemRadius)
                                             : crowdedRing(labels.size(), &itemRadius);
    const Bounds bounds = boundsOf(offsets);
    const float minX = bounds.minX, maxX = bounds.maxX, minY = bounds.minY, maxY = bounds.maxY;
    // The menu's centre in GL window pixels (rows from the bottom), then shifted to fit.
    const float centreX = static_cast<float>(x);
    const float centreY = static_cast<float>(height - y);
    float shiftX = 0, shiftY = 0;
    if (!offsets.empty()) {
        shiftX = fitShift(centreX, minX, maxX, itemRadius, static_cast<float>(width));
        shiftY = fitShift(centreY, minY, maxY, itemRadius, static_cast<float>(height));
    }
    auto onScreen = [&](float glX, float glY, float radius, const std::string& label) {
        return ScreenDisc{static_cast<int>(glX), height - static_cast<int>(glY), static_cast<int>(radius), label};
    };

    MenuLayout layout;
    layout.name = name;
    if (centreLabel) {
        layout.hasCentre = true;
        layout.centre = onScreen(centreX + shiftX, std::trunc(centreY) + shiftY, kCentreItemRadius, centreLabel);
    }
    for (size_t i = 0; i < offsets.size(); ++i) {
        layout.ring.push_back(onScreen(std::trunc(centreX + shiftX) + offsets[i].x,
                                       std::trunc(centreY + shiftY) + offsets[i].y, itemRadius, labels[i]));
        if (!wholeLabels.empty()) {
            layout.ring.back().lines = wholeLabels[i].lines;
            layout.ring.back().baselines = wholeLabels[i].baselines;
        }
    }
    return layout;
}

std::string describeDisc(const ScreenDisc& d) {
    return "\"" + d.label + "\" at (" + std::to_string(d.x) + "," + std::to_string(d.y) + ") r" +
           std::to_string(d.radius);
}

}  // namespace

std::string MenuLayout::describe() const {
    std::string text = name + ":";
    if (hasCentre) text += " centre " + describeDisc(centre) + ";";
    for (const ScreenDisc& d : ring) text += " " + describeDisc(d) + ";";
    return text;
}

MenuLayout generalMenuAt(int x, int y, int width, int height) {
    return layOut("general menu", "Exit",
                  {"Toggle Sky Texturing", "Toggle Ground Texturing", "Create new Collection"}, x, y, width, height);
}

MenuLayout generalMenuOfFilesAt(int x, int y, int width, int height, const LabelWidth& labelWidth) {
    return layOut("general menu", "Exit",
                  {"Toggle Sky Texturing", "Toggle Ground Texturing", "Create new Collection", "Arrange by Name",
                   "Arrange by Date", "Arrange by Size", "Group Selected"},
                  x, y, width, height, labelWidth);
}

MenuLayout collectionMenuAt(int x, int y, int width, int height) {
    return layOut("collection menu", nullptr, {"Add Child", "Add 20 Children", "Sort in Grid", "Sort in Spiral"}, x,
                  y, width, height);
}

bool liesOnScreen(const ScreenDisc& disc, int width, int height) {
    return disc.x - disc.radius >= 0 && disc.x + disc.radius <= width && disc.y - disc.radius >= 0 &&
           disc.y + disc.radius <= height;
}

}  // namespace expected
