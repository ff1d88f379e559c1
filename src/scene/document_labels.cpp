#include "scene/document_labels.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "overlay/overlay_shapes.h"
#include "scene/world_object.h"
#include "text/window_text.h"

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
    // The page turns to face the camera, so its sides shrink with depth alone.
    page.width = document.scale * document.shapeWidth * m.projection[0] * m.viewport[2] / 2 / depth;
    page.height = document.scale * document.shapeHeight * m.projection[5] * m.viewport[3] / 2 / depth;
    return true;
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
    glDisable(GL_DEPTH_TEST);
    for (const PageOnScreen& page : pages) {
        if (!page.highlighted) continue;
        const int left = static_cast<int>(std::lround(page.centreX - page.width / 2)) - kFrameWidth;
        const int right = static_cast<int>(std::lround(page.centreX + page.width / 2)) + kFrameWidth;
        const int bottom = static_cast<int>(std::lround(page.centreY - page.height / 2)) - kFrameWidth;
        const int top = static_cast<int>(std::lround(page.centreY + page.height / 2)) + kFrameWidth;
        drawRect(left, bottom, right, bottom + kFrameWidth, 1, 0.6f, 0, 1);
        drawRect(left, top - kFrameWidth, right, top, 1, 0.6f, 0, 1);
        drawRect(left, bottom, left + kFrameWidth, top, 1, 0.6f, 0, 1);
        drawRect(right - kFrameWidth, bottom, right, top, 1, 0.6f, 0, 1);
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
        if (page.highlighted)
            drawRect(left - kPadding, bottom, left + text.shownWidth + kPadding, top, 1, 0.85f, 0.4f, 0.9f);
        else
            drawRect(left - kPadding, bottom, left + text.shownWidth + kPadding, top, 1, 1, 1, 0.75f);
        glColor3f(0, 0, 0);
        drawWindowText(static_cast<float>(left), static_cast<float>(baseline), text.shown, kLabelStyle);
    }
    glEnable(GL_DEPTH_TEST);
}
