// GalleryLayout: where the documents of a world of files stand and the camera
// that sees them at start. Rows read left to right, each row a step up and
// back from the one before on a slope square to the start camera's view, so
// the first view holds up to kGalleryFirstView pages whole and none covers
// another; the rows after those go on into the distance. It only computes.
#pragma once

#include <cstddef>

#include "camera/camera.h"

constexpr std::size_t kGalleryFirstView = 200;

struct GalleryLayout {
    int columns = 0;       // 0: no gallery (the seed's world keeps its own pattern)
    int rowsInView = 0;    // rows of the first view, on the slope; later rows recede
    float viewDistance = 0;  // from the first view's middle to the start camera

    // For `count` documents seen at start through a view of that aspect (width / height).
    static GalleryLayout forDocuments(std::size_t count, double aspect);
    bool active() const { return columns > 0; }
    Point3 place(std::size_t index) const;  // the centre of document `index`'s page
    // The slot whose place lies nearest a page centred at (x, y).
    std::size_t slotNear(float x, float y) const;
    void aimStartCamera(Camera& camera) const;
};
