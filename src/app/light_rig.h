// LightRig: the two directional lights of the world. Sends them to GL; the
// frame re-sends the positions after the view so they stay fixed in the world.
#pragma once

struct LightRig {
    float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};  // shared by both lights
    float diffuse0[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    float diffuse1[4] = {0.1f, 0.1f, 0.11f, 1.0f};
    float specular0[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float specular1[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    float position0[4] = {50.0f, 100.0f, 150.0f, 0.0f};   // w = 0: directional
    float position1[4] = {-50.0f, 50.0f, -100.0f, 0.0f};  // faint fill from behind

    void apply() const;
    void sendPositions() const;
};
