// RadialMenuItem: one round item of a radial menu, with its label and the id
// that the hit test reports. Placed by its menu; knows nothing of commands.
#pragma once

#include <string>
#include <vector>

constexpr int kNoMenuItem = -1;

struct RadialMenuItem {
    float x = 0;       // ring item: offset from the menu centre; centre item: window x
    float y = 0;       // the same vertically, bottom-left origin, up positive
    float radius = 0;  // disc and hit radius, pixels
    std::string label;
    // The label as a menu that keeps labels whole draws it, on one line or
    // two; empty in a menu of fixed sizes, which cuts the label to the disc.
    std::vector<std::string> lines;
    float red = 0.6f;  // a pale green at half opacity
    float green = 0.7f;
    float blue = 0.6f;
    float alpha = 0.5f;
    int id = kNoMenuItem;

    RadialMenuItem(std::string label, int id);

    // (pointX, pointY) bottom-left origin; (dx, dy) displaces the stored position.
    int hitTest(float pointX, float pointY, int dx, int dy) const;
    void draw(float dx, float dy) const;
    void drawLabel(float dx, float dy) const;
};
