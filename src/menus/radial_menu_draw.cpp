// Drawing of an open radial menu: each item a translucent disc with its label
// centred on it. Reads the menu and changes nothing in it.
#include <GL/glut.h>

#include "menus/radial_menu.h"
#include "overlay/fan.h"
#include "window/window_pixels.h"

namespace {

void* const kLabelFont = GLUT_BITMAP_TIMES_ROMAN_24;

int textWidth(const std::string& text) {
    return glutBitmapLength(kLabelFont, reinterpret_cast<const unsigned char*>(text.c_str()));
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

// The label loses characters from its end until it is narrower than the
// item's diameter; its baseline lies at the item's centre.
void RadialMenuItem::drawLabel(float dx, float dy) const {
    glDisable(GL_DEPTH_TEST);
    beginWindowPixels();
    glColor3f(0, 0, 0);
    std::string text = label;
    int width = textWidth(text);
    for (size_t cut = 1; 2 * radius <= width && !text.empty(); ++cut) {
        text = label.substr(0, label.size() - cut);
        width = textWidth(text);
    }
    glRasterPos2f(dx + x - width / 2, dy + y);
    for (char c : text) glutBitmapCharacter(kLabelFont, c);
    endWindowPixels();
    glEnable(GL_DEPTH_TEST);
}
