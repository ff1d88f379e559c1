// ViewVolume: the part of the world that the current matrices can put on
// screen, read from GL once per pass. Answers only "might this sphere show";
// it never says no to anything that could touch a pixel.
#pragma once

struct ViewVolume {
    // Inward planes (a, b, c, d) with unit normals: a point is inside a
    // plane when a x + b y + c z + d >= 0.
    float planes[6][4];

    // The volume of projection x model-view as they are now.
    static ViewVolume current();
    // False only when the sphere lies wholly outside one of the planes.
    bool mayShow(float x, float y, float z, float radius) const;
};
