/*
 * Projects the documents of files into window pixels, decides which stand large enough to be
 * named, and paints match frames and names over the 3D picture. measure needs the 3D pass's
 * matrices and viewport still current; it leaves its findings in pages, which draw reads later
 * under a pixel projection of its own. The labelled set and the cached texts last from frame to
 * frame. pages holds bare object pointers, so a measured object must live until draw is done.
 */
#include "scene/document_labels.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scene/world_object.h"
#include "window/window_size.h"

namespace {

constexpr float kNearest = 1.0f;   // the view's near plane: nothing closer is drawn
constexpr int kGap = 3;            // pixels between a page and its name
// Widths 96 to 103 all fall in step 12 and share a name shortened for 96 pixels.
constexpr int kWidthStep = 8;      // pixels of page width that share one shortening
constexpr int kFrameWidth = 3;

struct Matrices {
    GLfloat modelView[16], projection[16];
    GLint viewport[4];
};

// Column-major, as GL keeps them.
void transform(const GLfloat* m, const float in[4], float out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
}

// False when the point lies behind the near plane.
bool placeOnScreen(const Matrices& m, const WorldObject& document, PageOnScreen& page) {
    const float world[4] = {document.x, document.y, document.z, 1};
    float eye[4], clip[4];
    transform(m.modelView, world, eye);
    const float depth = -eye[2];
    if (depth < kNearest) return false;
    transform(m.projection, eye, clip);
    // Dividing by w gives -1 to 1 across the view, which is moved to 0 to 2 and scaled: 0.5 in a
    // viewport 800 wide from 0 gives 1.5 * 800 / 2 = 600.
    page.centreX = m.viewport[0] + (clip[0] / clip[3] + 1) * m.viewport[2] / 2;
    page.centreY = m.viewport[1] + (clip[1] / clip[3] + 1) * m.viewport[3] / 2;
    page.depth = (clip[2] / clip[3] + 1) / 2;
    // The page turns to face the camera, so its sides shrink with depth alone.
    page.width = document.scale * document.shapeWidth * m.projection[0] * m.viewport[2] / 2 / depth;
    // With scale 2, shapeHeight 1, projection[5] 1.5, a viewport 800 high and depth 10 this is 2 *
    // 1.5 * 400 / 10 = 120 pixels.
    page.height = document.scale * document.shapeHeight * m.projection[5] * m.viewport[3] / 2 / depth;
    return true;
}

// Window pixels whose z is the window depth, tested against the frame's
// depth buffer and writing none, blended, unlit and untextured.
void beginPixelsAtDepth() {
    // Covers the states changed here and the texture binding and environment that draw sets later.
    // Matrices are no part of the attributes and are pushed on their own, so endPixelsAtDepth has
    // to follow on every way out.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT |
                 GL_TEXTURE_BIT | GL_POLYGON_BIT);
    const WindowSize window = drawnFrameSize();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Near 0 and far -1 make a vertex's z come out as the same window depth: 0.75 becomes 2 * 0.75
    // - 1 = 0.5 after projection, then 0.75 again as window depth.
    glOrtho(0, window.width, 0, window.height, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // With no depth written, labels are tested against the scene alone; among themselves the later
    // one drawn wins.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
}

void endPixelsAtDepth() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// Inside glBegin(GL_QUADS).
void quadAtDepth(int x0, int y0, int x1, int y1, float depth) {
    glVertex3f(float(x0), float(y0), depth);
    glVertex3f(float(x1), float(y0), depth);
    glVertex3f(float(x1), float(y1), depth);
    glVertex3f(float(x0), float(y1), depth);
}

bool touchesWindow(const PageOnScreen& page, const Matrices& m) {
    // The name hangs below the page, so a page just above the window still counts: with a
    // pixelSize of 13 the reach is 3 + 39 = 42 pixels under its lower edge.
    const float reachBelow = page.height / 2 + kGap + kLabelStyle.pixelSize * 3;
    return page.centreX + page.width / 2 >= m.viewport[0] && page.centreX - page.width / 2 <= m.viewport[0] + m.viewport[2] &&
           page.centreY + page.height / 2 >= m.viewport[1] && page.centreY - reachBelow <= m.viewport[1] + m.viewport[3];
}

}  // namespace

// Without a slash find_last_of gives npos, which wraps to 0 when 1 is added, so the whole path
// comes back.
std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

void DocumentLabels::measure(const std::deque<WorldObject*>& objects) {
    pages.clear();
    if (!enabled) return;
    Matrices m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, m.projection);
    glGetIntegerv(GL_VIEWPORT, m.viewport);

    // Built apart because the loop still asks the last frame's set. A page missing here must reach
    // the show width again.
    std::unordered_set<const WorldObject*> nowLabelled;
    std::size_t readable = 0;
    for (const WorldObject* document : objects) {
        if (document->kind != ObjectKind::Document || document->sourcePath.empty()) continue;
        PageOnScreen page;
        page.document = document;
        if (!placeOnScreen(m, *document, page) || !touchesWindow(page, m)) continue;
        const bool wasLabelled = labelled.count(document) > 0;
        // A page 90 pixels wide keeps its name if it had one, but does not gain one.
        page.labelled = page.width >= (wasLabelled ? kLabelHideWidth : kLabelShowWidth);
        page.highlighted = highlighted.count(document) > 0;
        if (page.labelled) {
            nowLabelled.insert(document);
            ++readable;
        }
        if (page.labelled || page.highlighted) pages.push_back(page);
    }
    // Swapped before the cap below, so a page that loses its name to the cap still counts as
    // labelled for the next frame's width test and for keeping its text.
    labelled.swap(nowLabelled);

    // Labelled pages last, smallest first, so a nearer name lies over a farther one.
    auto byLabelThenSize = [](const PageOnScreen& a, const PageOnScreen& b) {
        if (a.labelled != b.labelled) return b.labelled;
        return a.width < b.width;
    };
    std::sort(pages.begin(), pages.end(), byLabelThenSize);
    // The labelled pages fill the end of the list, smallest first. Of 350 pages with 320 readable,
    // indexes 30 to 49 lose their names and the last 300 keep them; highlighted ones are still
    // framed.
    if (readable > kMostLabels)
        for (std::size_t i = pages.size() - readable; i < pages.size() - kMostLabels; ++i) pages[i].labelled = false;

    // Names of files no longer shown are let go.
    if (texts.size() > 4 * kMostLabels)
        for (auto it = texts.begin(); it != texts.end();)
            it = labelled.count(it->first) ? std::next(it) : texts.erase(it);
}

const LabelText& DocumentLabels::textFor(const WorldObject& document, int width) {
    // Map entries keep their address while others are added, so draw can hold pointers to several
    // texts at once. measure may erase entries, so none may be held into the next frame.
    LabelText& text = texts[&document];
    // A new entry has an empty path and differs here too, as measure lets no empty sourcePath
    // through. The reset puts widthStep back to -1, which forces a new shortening below.
    if (text.path != document.sourcePath) {
        text = LabelText{};
        text.path = document.sourcePath;
        text.name = fileNameOf(document.sourcePath);
        text.nameWidth = textWidth(text.name, kLabelStyle);
    }
    const int step = width / kWidthStep;
    if (step != text.widthStep) {
        text.widthStep = step;
        text.shown = text.nameWidth <= width ? text.name : shortenMiddle(text.name, kLabelStyle, step * kWidthStep);
        text.shownWidth = text.shown == text.name ? text.nameWidth : textWidth(text.shown, kLabelStyle);
    }
    return text;
}

// Two batches: the frames round the matches, then every name on its backing
// from the atlas, far ones first so that a nearer name lies over a farther
// one; each stands at its page's depth, behind whatever is nearer.
void DocumentLabels::draw() {
    if (pages.empty()) return;
    beginPixelsAtDepth();
    struct Drawn {
        const PageOnScreen* page;
        const LabelText* text;
        const AtlasSlot* slot;
    };
    std::vector<Drawn> drawn;
    atlas.cleared = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        drawn.clear();
        for (const PageOnScreen& page : pages) {
            if (!page.labelled) continue;
            const LabelText& text = textFor(*page.document, static_cast<int>(page.width) - 2 * atlas.padding);
            const AtlasSlot* slot = text.shown.empty() ? nullptr : atlas.slotFor(text.shown);
            if (slot) drawn.push_back({&page, &text, slot});
        }
        // A full atlas was emptied on the way: the slots before it are gone.
        if (!atlas.cleared) break;
        atlas.cleared = false;
    }

    glColor4f(1, 0.6f, 0, 1);
    glBegin(GL_QUADS);
    for (const PageOnScreen& page : pages) {
        if (!page.highlighted) continue;
        // Centre 200 and width 100 give page edges at 150 and 250; the frame lies outside them,
        // from 147 to 253.
        const int left = static_cast<int>(std::lround(page.centreX - page.width / 2)) - kFrameWidth;
        const int right = static_cast<int>(std::lround(page.centreX + page.width / 2)) + kFrameWidth;
        const int bottom = static_cast<int>(std::lround(page.centreY - page.height / 2)) - kFrameWidth;
        const int top = static_cast<int>(std::lround(page.centreY + page.height / 2)) + kFrameWidth;
        quadAtDepth(left, bottom, right, bottom + kFrameWidth, page.depth);
        quadAtDepth(left, top - kFrameWidth, right, top, page.depth);
        quadAtDepth(left, bottom, left + kFrameWidth, top, page.depth);
        quadAtDepth(right - kFrameWidth, bottom, right, top, page.depth);
    }
    glEnd();
    // The frames are already out by now; the attributes and matrices must still be put back.
    if (drawn.empty()) {
        endPixelsAtDepth();
        return;
    }

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float texel = 1.0f / LabelAtlas::kSide;
    glBegin(GL_QUADS);
    for (const Drawn& label : drawn) {
        const PageOnScreen& page = *label.page;
        const AtlasSlot& slot = *label.slot;
        // The match's name on a backing of the frame's colour.
        if (page.highlighted)
            glColor4f(1, 0.85f, 0.4f, 1);
        else
            glColor4f(1, 1, 1, 1);
        // Rounded so that texels line up with screen pixels: centre 200.3 and shownWidth 61 give
        // 169.8, so 170.
        const float penX = std::round(page.centreX - label.text->shownWidth / 2.0f);
        const float top = std::round(page.centreY - page.height / 2) - kGap;
        // The text starts slot.penX pixels into its slot, so the slot is moved left by that much
        // to leave the text itself centred.
        const float x0 = penX - slot.penX, x1 = x0 + slot.width;
        const float y1 = top, y0 = top - slot.height;
        const float s0 = slot.x * texel, t0 = slot.y * texel;
        const float s1 = (slot.x + slot.width) * texel, t1 = (slot.y + slot.height) * texel;
        glTexCoord2f(s0, t0);
        glVertex3f(x0, y0, page.depth);
        glTexCoord2f(s1, t0);
        glVertex3f(x1, y0, page.depth);
        glTexCoord2f(s1, t1);
        glVertex3f(x1, y1, page.depth);
        glTexCoord2f(s0, t1);
        glVertex3f(x0, y1, page.depth);
    }
    glEnd();
    endPixelsAtDepth();
}
