// DocumentLabels: the names under the documents of files. Each frame's 3D
// pass measures where every such page stands on screen; the overlay then
// writes the names of those large enough to be read, and frames the pages
// the find line matched.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/label_atlas.h"
#include "text/text_layout.h"

struct WorldObject;

// The file's name without its folders.
std::string fileNameOf(const std::string& path);

constexpr TextStyle kLabelStyle{FontFamily::Sans, 13};
// A page's width on screen from which its name shows, and below which it goes
// again: between the two it keeps what it had, so a page at the edge of
// readable does not flicker while the camera drifts.
constexpr float kLabelShowWidth = 96;
constexpr float kLabelHideWidth = 80;
// The nearest pages first; beyond these the frame's time would go to text.
constexpr std::size_t kMostLabels = 300;

// Where one page of a file stands on screen, window pixels from the bottom left.
struct PageOnScreen {
    const WorldObject* document = nullptr;
    float centreX = 0, centreY = 0;
    float width = 0, height = 0;
    float depth = 0;  // the window depth of its centre: a nearer page hides its name and frame
    bool labelled = false;
    bool highlighted = false;
};

// A file's name and what was last drawn of it at a width: the shortening is
// measured again only when the width changes by a step.
struct LabelText {
    std::string path;
    std::string name;
    int nameWidth = 0;
    int widthStep = -1;
    std::string shown;
    int shownWidth = 0;
};

struct DocumentLabels {
    bool enabled = true;
    std::unordered_set<const WorldObject*> highlighted;  // the find line's matches; not owned
    std::vector<PageOnScreen> pages;                      // this frame's, labelled ones last by size
    std::unordered_set<const WorldObject*> labelled;      // labelled in the last frame
    std::unordered_map<const WorldObject*, LabelText> texts;
    LabelAtlas atlas{kLabelStyle, 3};

    // From the current matrices and viewport, in the 3D pass.
    void measure(const std::deque<WorldObject*>& objects);
    // In the overlay pass: frames round the matches, then the names, far ones first.
    void draw();
    const LabelText& textFor(const WorldObject& document, int width);
};
