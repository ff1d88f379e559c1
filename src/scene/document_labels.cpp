#include "scene/document_labels.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scene/world_object.h"
#include "text/window_text.h"
#include "window/window_size.h"

namespace {

constexpr float kNearest = 1.0f;   // the view's near plane: nothing closer is drawn
constexpr int kGap = 3;            // pixels between a page and its name
constexpr int kPadding = 3;        // around the name, inside its backing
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
    page.centreX = m.viewport[0] + (clip[0] / clip[3] + 1) * m.viewport[2] / 2;
    page.centreY = m.viewport[1] + (clip[1] / clip[3] + 1) * m.viewport[3] / 2;
    page.depth = (clip[2] / clip[3] + 1) / 2;
    // The page turns to face the camera, so its sides shrink with depth alone.
    page.width = document.scale * document.shapeWidth * m.projection[0] * m.viewport[2] / 2 / depth;
    page.height = document.scale * document.shapeHeight * m.projection[5] * m.viewport[3] / 2 / depth;
    return true;
}

// Window pixels whose z is the window depth, tested against the frame's
// depth buffer and writing none, blended, unlit and untextured.
void beginPixelsAtDepth() {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT);
    const WindowSize window = drawnFrameSize();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, window.width, 0, window.height, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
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

void rectAtDepth(int x0, int y0, int x1, int y1, float depth, float red, float green, float blue, float alpha) {
    glColor4f(red, green, blue, alpha);
    glBegin(GL_QUADS);
    glVertex3f(float(x0), float(y0), depth);
    glVertex3f(float(x1), float(y0), depth);
    glVertex3f(float(x1), float(y1), depth);
    glVertex3f(float(x0), float(y1), depth);
    glEnd();
}

bool touchesWindow(const PageOnScreen& page, const Matrices& m) {
    const float reachBelow = page.height / 2 + kGap + 2 * kPadding + kLabelStyle.pixelSize * 2;
    return page.centreX + page.width / 2 >= m.viewport[0] && page.centreX - page.width / 2 <= m.viewport[0] + m.viewport[2] &&
           page.centreY + page.height / 2 >= m.viewport[1] && page.centreY - reachBelow <= m.viewport[1] + m.viewport[3];
}

}  // namespace

std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

void DocumentLabels::measure(const std::deque<WorldObject*>& objects) {
    pages.clear();
    if (!enabled) return;
    Matrices m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, m.projection);
    glGetIntegerv(GL_VIEWPORT, m.viewport);

    std::unordered_set<const WorldObject*> nowLabelled;
    std::size_t readable = 0;
    for (const WorldObject* document : objects) {
        if (document->kind != ObjectKind::Document || document->sourcePath.empty()) continue;
        PageOnScreen page;
        page.document = document;
        if (!placeOnScreen(m, *document, page) || !touchesWindow(page, m)) continue;
        const bool wasLabelled = labelled.count(document) > 0;
        page.labelled = page.width >= (wasLabelled ? kLabelHideWidth : kLabelShowWidth);
        page.highlighted = highlighted.count(document) > 0;
        if (page.labelled) {
            nowLabelled.insert(document);
            ++readable;
        }
        if (page.labelled || page.highlighted) pages.push_back(page);
    }
    labelled.swap(nowLabelled);

    // Labelled pages last, smallest first, so a nearer name lies over a farther one.
    auto byLabelThenSize = [](const PageOnScreen& a, const PageOnScreen& b) {
        if (a.labelled != b.labelled) return b.labelled;
        return a.width < b.width;
    };
    std::sort(pages.begin(), pages.end(), byLabelThenSize);
    if (readable > kMostLabels)
        for (std::size_t i = pages.size() - readable; i < pages.size() - kMostLabels; ++i) pages[i].labelled = false;

    // Names of files no longer shown are let go.
    if (texts.size() > 4 * kMostLabels)
        for (auto it = texts.begin(); it != texts.end();)
            it = labelled.count(it->first) ? std::next(it) : texts.erase(it);
}

const LabelText& DocumentLabels::textFor(const WorldObject& document, int width) {
    LabelText& text = texts[&document];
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

void DocumentLabels::draw() {
    if (pages.empty()) return;
    beginPixelsAtDepth();
    for (const PageOnScreen& page : pages) {
        if (!page.highlighted) continue;
        const int left = static_cast<int>(std::lround(page.centreX - page.width / 2)) - kFrameWidth;
        const int right = static_cast<int>(std::lround(page.centreX + page.width / 2)) + kFrameWidth;
        const int bottom = static_cast<int>(std::lround(page.centreY - page.height / 2)) - kFrameWidth;
        const int top = static_cast<int>(std::lround(page.centreY + page.height / 2)) + kFrameWidth;
        rectAtDepth(left, bottom, right, bottom + kFrameWidth, page.depth, 1, 0.6f, 0, 1);
        rectAtDepth(left, top - kFrameWidth, right, top, page.depth, 1, 0.6f, 0, 1);
        rectAtDepth(left, bottom, left + kFrameWidth, top, page.depth, 1, 0.6f, 0, 1);
        rectAtDepth(right - kFrameWidth, bottom, right, top, page.depth, 1, 0.6f, 0, 1);
    }
    const LineMetrics metrics = lineMetrics(kLabelStyle);
    for (const PageOnScreen& page : pages) {
        if (!page.labelled) continue;
        const LabelText& text = textFor(*page.document, static_cast<int>(page.width) - 2 * kPadding);
        if (text.shown.empty()) continue;
        const int left = static_cast<int>(std::lround(page.centreX - text.shownWidth / 2.0f));
        const int top = static_cast<int>(std::lround(page.centreY - page.height / 2)) - kGap;
        const int baseline = top - kPadding - metrics.ascent;
        const int bottom = baseline - metrics.descent - kPadding;
        const int right = left + text.shownWidth + kPadding;
        if (page.highlighted)
            rectAtDepth(left - kPadding, bottom, right, top, page.depth, 1, 0.85f, 0.4f, 0.9f);
        else
            rectAtDepth(left - kPadding, bottom, right, top, page.depth, 1, 1, 1, 0.75f);
        glColor3f(0, 0, 0);
        drawWindowTextAtDepth(static_cast<float>(left), static_cast<float>(baseline), page.depth, text.shown,
                              kLabelStyle);
    }
    endPixelsAtDepth();
}
