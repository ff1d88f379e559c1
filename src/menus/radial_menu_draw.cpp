// Drawing of an open radial menu: each item a translucent disc with its label
// centred on it. Reads the menu and changes nothing in it.
#include <GL/glut.h>

#include "menus/menu_label.h"
#include "menus/radial_menu.h"
#include "overlay/fan.h"
#include "window/window_pixels.h"

namespace {

// Centred on x, its baseline at y.
void drawLine(const std::string& text, float x, float y) {
    glRasterPos2f(x - menuLabelWidth(text) / 2, y);
    for (char c : text) glutBitmapCharacter(menuLabelFont(), c);
}

}  // namespace

// A centre item stores its own window position, so only the menu's shift
// moves it; ring items store offsets from the shifted centre.
void RadialMenu::draw() const {
    // The items leave the model-view matrix current: push that one, whatever is current now.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (centerItem) {
        centerItem->draw(offsetX, offsetY);
        centerItem->drawLabel(offsetX, offsetY);
    }
    for (const RadialMenuItem* item : items) {
        item->draw(centerX + offsetX, centerY + offsetY);
        item->drawLabel(centerX + offsetX, centerY + offsetY);
    }
    glPopMatrix();
}

void RadialMenuItem::draw(float dx, float dy) const {
    glDisable(GL_DEPTH_TEST);
    if (radius < 0) return;
    beginWindowPixels();
    glColor4f(clampUnit(red), clampUnit(green), clampUnit(blue), alpha);
    glTranslatef(x + dx, y + dy, 0);
    drawFan(radius, 10);
    endWindowPixels();
    glEnable(GL_DEPTH_TEST);
}

// A label of a menu of fixed sizes loses characters from its end until it is
// narrower than the item's diameter, its baseline at the item's centre. Lines
// laid out for a disc sized to them are centred on it together; only a disc
// shrunk to a screen too small for them cuts them.
void RadialMenuItem::drawLabel(float dx, float dy) const {
    glDisable(GL_DEPTH_TEST);
    beginWindowPixels();
    glColor3f(0, 0, 0);
    if (lines.empty()) drawLine(cutToDiameter(label, radius), dx + x, dy + y);
    for (size_t i = 0; i < lines.size(); ++i)
        drawLine(cutToDiameter(lines[i], radius), dx + x, dy + y + menuLineBaseline(i, lines.size()));
    endWindowPixels();
    glEnable(GL_DEPTH_TEST);
}
