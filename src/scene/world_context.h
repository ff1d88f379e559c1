// WorldContext: the {scene, camera} pair through which the controller reaches
// both. Every operation is a thin forward; it owns nothing.
#pragma once

#include <GL/gl.h>

#include <string>

#include "camera/camera.h"
#include "scene/message_lines.h"

struct RadialMenu;
struct Scene;

struct WorldContext {
    Scene* scene;
    Camera* camera;

    void moveCamera(int code, float distance);
    void setHudLine(const std::string& text, int index, LineFont font = LineFont::Bitmap);
    void setDisc(int x, int y, float radius, float red, float green, float blue, float alpha, const std::string& name);
    void setRect(int x0, int y0, int x1, int y1, float red, float green, float blue, float alpha,
                 const std::string& name);
    bool removeShape(const std::string& name);
    void openMenu(RadialMenu* menu);
    bool closeMenu(const std::string& name);
    GLuint loadTexture(std::string path);
    std::string formatNumber(float value);
};
