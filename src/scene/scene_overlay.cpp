// The scene's 2D layer: named discs and rectangles, the ten message lines,
// the open menus, and the overlay pass that draws them over the 3D view.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <string>

#include "text/screen_text.h"
#include "text/window_text.h"
#include "menus/radial_menu.h"
#include "overlay/overlay_shapes.h"
#include "scene/scene.h"
#include "window/window_size.h"

namespace {


template <typename Shape>
Shape* findShape(std::deque<Shape>& shapes, const std::string& name) {
    for (Shape& shape : shapes)
        if (shape.name == name) return &shape;
    return nullptr;
}

int messageBaseline(int line, int height) { return height - 35 - 20 * line; }

// In a world of files pages may stand behind the message lines: each run of
// lines that say something gets one light band, as wide as its widest line.
void drawMessageBackdrops(const std::array<int, kHudLineCount>& widths, int height) {
    for (int first = 0; first < kHudLineCount; ++first) {
        if (widths[first] == 0) continue;
        int last = first, width = widths[first];
        while (last + 1 < kHudLineCount && widths[last + 1] > 0) width = std::max(width, widths[++last]);
        drawTextBackdrop(kMessageLineLeft, messageBaseline(first, height), messageBaseline(last, height), width);
        first = last;
    }
}

}  // namespace

void Scene::setDisc(int x, int y, float radius, float red, float green, float blue, float alpha,
                    const std::string& name) {
    OverlayDisc* disc = findShape(discs, name);
    if (!disc) {
        discs.emplace_back();
        disc = &discs.back();
        disc->name = name;
    }
    disc->radius = radius;
    disc->x = x;
    disc->y = yFromBottom(y);
    disc->red = red;
    disc->green = green;
    disc->blue = blue;
    disc->alpha = alpha;
}

void Scene::setRect(int x0, int y0, int x1, int y1, float red, float green, float blue, float alpha,
                    const std::string& name) {
    OverlayRect* rect = findShape(rects, name);
    if (!rect) {
        rects.emplace_back();
        rect = &rects.back();
        rect->name = name;
    }
    rect->x0 = x0;
    rect->y0 = yFromBottom(y0);
    rect->x1 = x1;
    rect->y1 = yFromBottom(y1);
    rect->red = red;
    rect->green = green;
    rect->blue = blue;
    rect->alpha = alpha;
}

// Only rectangles are removed: a disc stays for the rest of the run.
bool Scene::removeShape(const std::string& name) {
    auto found = std::find_if(rects.begin(), rects.end(), [&](const OverlayRect& r) { return r.name == name; });
    if (found == rects.end()) return false;
    rects.erase(found);
    return true;
}

void Scene::setHudLine(const std::string& text, int index, LineFont font) {
    unsigned line = static_cast<unsigned>(index);
    if (line >= kHudLineCount) return;
    hudLines[line] = text;
    hudLineFonts[line] = font;
}

void Scene::openMenu(RadialMenu* menu) {
    closeMenu(menu->name);
    openMenus.push_back(menu);
}

bool Scene::closeMenu(const std::string& name) {
    auto found = std::find_if(openMenus.begin(), openMenus.end(), [&](const RadialMenu* m) { return m->name == name; });
    if (found == openMenus.end()) return false;
    openMenus.erase(found);
    return true;
}

bool Scene::forgetMenu(const RadialMenu* menu) {
    auto found = std::find(openMenus.begin(), openMenus.end(), menu);
    if (found == openMenus.end()) return false;
    openMenus.erase(found);
    return true;
}

// Bottom to top: the documents' names, message lines, the find line, menus, rectangles, discs. The first shape of
// a kind is drawn last, so the pointer disc lies above every other disc.
void Scene::drawOverlay() {
    labels.draw();
    glDisable(GL_DEPTH_TEST);
    int height = drawnFrameSize().height;
    // As far as the window reaches, keeping 10 pixels clear on the right as on the left.
    const int widest = drawnFrameSize().width - 2 * kMessageLineLeft;
    std::array<std::string, kHudLineCount> shown;
    std::array<int, kHudLineCount> widths{};
    for (int i = 0; i < kHudLineCount; ++i) {
        bool bitmap = hudLineFonts[i] == LineFont::Bitmap;
        shown[i] = bitmap ? hudLines[i] : shortenMiddle(hudLines[i], kMessageLineStyle, widest);
        widths[i] = shown[i].empty() ? 0 : bitmap ? bitmapTextWidth(shown[i]) : textWidth(shown[i], kMessageLineStyle);
    }
    if (gallery.active()) drawMessageBackdrops(widths, height);
    glColor3f(0, 0, 0);
    for (int i = 0; i < kHudLineCount; ++i) {
        const float y = static_cast<float>(messageBaseline(i, height));
        if (hudLineFonts[i] == LineFont::Bitmap)
            drawScreenText(10, y, shown[i]);
        else
            drawWindowText(kMessageLineLeft, y, shown[i], kMessageLineStyle);
    }

    findBar.draw();
    for (RadialMenu* menu : openMenus) menu->draw();

    // Text and menus switch depth testing back on when they finish.
    glDisable(GL_DEPTH_TEST);
    for (auto r = rects.rbegin(); r != rects.rend(); ++r)
        drawRect(r->x0, r->y0, r->x1, r->y1, r->red, r->green, r->blue, r->alpha);
    for (auto d = discs.rbegin(); d != discs.rend(); ++d)
        drawDisc(d->x, d->y, d->radius, d->red, d->green, d->blue, d->alpha);
    glEnable(GL_DEPTH_TEST);
}
