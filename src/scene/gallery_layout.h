// GalleryLayout: where the documents of a world of files stand and the camera
// that sees them at start. Rows read left to right, each row a step up and
// back from the one before on a slope square to the start camera's view, so
// the first view holds up to kGalleryFirstView pages whole and none covers
// another; the rows after those go on into the distance. Its cells take the
// shape of the folder's widest page, every page as high as a square page
// (wider ones as wide as the cell), so a folder of landscapes reads as large
// as one of squares. It only computes.
#pragma once

#include <cstddef>
#include <vector>

#include "camera/camera.h"

constexpr std::size_t kGalleryFirstView = 200;

// A page's sides as shares of its size, the longer one 1 (a document's shape).
struct PageShape {
    float width = 1, height = 1;
};

// A folder inside the folder: its own document the parent of a collection in
// the grid layout, its documents the children (indices among the documents).
// In the gallery it takes a block of cells as large as its grid, at its
// parent's place in the reading order; its children take no cell of their own.
struct GalleryGroup {
    std::size_t parent = 0;
    std::vector<std::size_t> children;
};

struct GalleryLayout {
    int columns = 0;         // 0: no gallery (the seed's world keeps its own pattern)
    int rowsInView = 0;      // rows of the first view, on the slope; later rows recede
    float viewDistance = 0;  // from the first view's middle to the start camera
    float pageAspect = 1;    // width / height of the page a cell holds
    std::vector<float> columnMiddles;  // x of each column's middle, left to right
    std::vector<Point3> documentPlaces;  // each document's, a group's children in their parent's grid
    float rowPitch = 0;      // from one row's middle to the next, up the slope

    // For `count` documents seen at start through a view of that aspect
    // (width / height), their cells holding pages of `pageAspect`.
    static GalleryLayout forDocuments(std::size_t count, double aspect, double pageAspect = 1,
                                      const std::vector<GalleryGroup>& groups = {});
    // The cells' page aspect for documents of these shapes in this order: the
    // first view's widest, no wider than a panorama of 2 to 1.
    static double cellAspectFor(const std::vector<PageShape>& shapes);
    bool active() const { return columns > 0; }
    Point3 place(std::size_t slot) const;  // the centre of the page in cell `slot`, in reading order
    Point3 placeOf(std::size_t document) const;  // where document `document` stands
    // The scale at which a page of that shape fills its cell: as high as a
    // square page, or as wide as the cell when it is wider.
    float pageScale(PageShape shape) const;
    // The slot whose place lies nearest a page centred at (x, y).
    std::size_t slotNear(float x, float y) const;
    void aimStartCamera(Camera& camera) const;
};
