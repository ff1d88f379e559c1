/*
 * Carries calls from the controller to whichever of the two pointers does the work: the camera for
 * movement, the scene for HUD lines, shapes and menus. Both pointers are dereferenced without a
 * check, so they have to be set before the first call that uses them. Texture loading and number
 * formatting touch neither and go to free functions instead. Results, such as whether a shape was
 * removed, come back unchanged.
 */
#include "scene/world_context.h"

#include "text/screen_text.h"
#include "assets/texture_registry.h"
#include "scene/scene.h"

// Codes outside the table are ignored: no caller sends one.
void WorldContext::moveCamera(int code, float distance) {
    switch (static_cast<CameraMove>(code)) {
        case CameraMove::Rise:
            // Rise and Sink write the height field directly instead of calling a camera method, so
            // clamp() has to follow each write.
            camera->y += distance;
            camera->clamp();
            break;
        case CameraMove::Sink:
            camera->y -= distance;
            camera->clamp();
            break;
        case CameraMove::StrafeLeft:
            camera->strafeLeft(distance);
            break;
        case CameraMove::StrafeRight:
            camera->strafeRight(distance);
            break;
        case CameraMove::Forward:
            camera->moveForward(distance);
            break;
        case CameraMove::Backward:
            camera->moveBackward(distance);
            break;
    }
}

void WorldContext::setHudLine(const std::string& text, int index, LineFont font) {
    scene->setHudLine(text, index, font);
}

void WorldContext::setDisc(int x, int y, float radius, float red, float green, float blue, float alpha,
                           const std::string& name) {
    scene->setDisc(x, y, radius, red, green, blue, alpha, name);
}

void WorldContext::setRect(int x0, int y0, int x1, int y1, float red, float green, float blue, float alpha,
                           const std::string& name) {
    scene->setRect(x0, y0, x1, y1, red, green, blue, alpha, name);
}

bool WorldContext::removeShape(const std::string& name) { return scene->removeShape(name); }

void WorldContext::openMenu(RadialMenu* menu) { scene->openMenu(menu); }

bool WorldContext::closeMenu(const std::string& name) { return scene->closeMenu(name); }

// Documents of one file share its texture.
GLuint WorldContext::loadTexture(std::string path) { return acquireSharedTexture(path.c_str()); }

// The leading :: is needed: without it the name would resolve to this member function, which would
// then call itself without end.
std::string WorldContext::formatNumber(float value) { return ::formatNumber(value); }
