/*
 * Turns a seed into a list of user actions and renders each action as a line of text for a log.
 * soakScript makes one Dice and passes it by reference through drawAction, which picks a kind by
 * weight and then draws only the fields that kind needs. The generator is the one shared state, so
 * the order and number of draws decide the whole script: adding or removing a draw shifts what
 * follows it for the same seed. Actions are drawn one after another, so a smaller count gives the
 * beginning of a longer script.
 */
#include "soak_script.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace reliability {

namespace {

struct Weighted {
    SoakKind kind;
    int weight;
};

// Pointer work dominates, as in real use; creating things is rarer so the world stays drawable.
const Weighted kWeights[] = {
    {SoakKind::LeftClick, 12},   {SoakKind::RubberBand, 10}, {SoakKind::CtrlDrag, 8},
    {SoakKind::RightClick, 9},   {SoakKind::RightLook, 5},   {SoakKind::ParentMenu, 4},
    {SoakKind::NewCollection, 3}, {SoakKind::Delete, 5},     {SoakKind::Shrink, 4},
    {SoakKind::Grow, 4},         {SoakKind::Recall, 5},      {SoakKind::Store, 4},
    {SoakKind::Home, 2},         {SoakKind::Space, 4},       {SoakKind::GroundLight, 3},
    {SoakKind::Steering, 3},     {SoakKind::Arrows, 9},      {SoakKind::EdgeMove, 6},
};

// mt19937's output is fixed by the standard; the distributions of the library are not, so
// ranges are cut from it here.
struct Dice {
    std::mt19937 engine;
    explicit Dice(uint32_t seed) : engine(seed) {}
    // Yields 0 to n - 1. n must be above 0, as a remainder by zero is undefined.
    int below(int n) { return static_cast<int>(engine() % static_cast<uint32_t>(n)); }
    // Both ends are included: between(2, 10) is 2 + below(9), so 2 to 10.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
};

struct Screen {
    int width, height;
    // A braced list is evaluated left to right, so x is drawn before y; ordinary function
    // arguments would not guarantee that order.
    SoakPoint anywhere(Dice& dice) const { return {dice.below(width), dice.below(height)}; }
    SoakPoint clamp(int x, int y) const {
        return {std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1)};
    }
    // A corner, or a point on one of the four edges, exactly on the border.
    SoakPoint onEdge(Dice& dice) const {
        int right = width - 1, bottom = height - 1;
        // Each corner has its own case, so at least half the points are corners, which a uniform
        // draw along the border would rarely hit.
        switch (dice.below(8)) {
            case 0: return {0, 0};
            case 1: return {right, 0};
            case 2: return {0, bottom};
            case 3: return {right, bottom};
            case 4: return {dice.below(width), 0};
            case 5: return {dice.below(width), bottom};
            case 6: return {0, dice.below(height)};
            default: return {right, dice.below(height)};
        }
    }
};

// Picks a kind in proportion to its weight by walking the table and subtracting the weights
// passed. A roll of 25 becomes 13 after LeftClick (12), then 3 after RubberBand (10), and 3 < 8
// selects CtrlDrag. The total is summed here, so weights can change without having to add up to a
// fixed number.
SoakKind drawKind(Dice& dice) {
    int total = 0;
    for (const Weighted& w : kWeights) total += w.weight;
    int roll = dice.below(total);
    for (const Weighted& w : kWeights) {
        if (roll < w.weight) return w.kind;
        roll -= w.weight;
    }
    // Not reached, as the roll is below the sum of the weights; it gives the function a return on
    // this path.
    return SoakKind::LeftClick;
}

// A drag of up to 400 pixels each way, in any of the four diagonal directions or along an axis,
// long enough (10 pixels or more) to count as a rectangle.
std::vector<SoakPoint> dragPath(Dice& dice, const Screen& screen) {
    SoakPoint start = screen.anywhere(dice);
    int dx = dice.between(10, 400) * (dice.chance(50) ? 1 : -1);
    int dy = dice.between(10, 400) * (dice.chance(50) ? 1 : -1);
    // Two of ten shapes lose one axis; the other eight stay diagonal.
    int shape = dice.below(10);
    if (shape == 0) dy = 0;  // a flat band
    if (shape == 1) dx = 0;
    // Keeps the end on the screen, so a drag towards a nearby border comes out shorter than drawn.
    SoakPoint end = screen.clamp(start.x + dx, start.y + dy);
    int steps = dice.between(2, 10);
    std::vector<SoakPoint> path = {start};
    // Multiplying before dividing makes the last point land exactly on end. For a distance of 105
    // in 10 steps, step 3 is at 31 and step 10 at 105; dividing first would stop at 100.
    for (int i = 1; i <= steps; ++i)
        path.push_back({start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps});
    return path;
}

void drawFollowUp(Dice& dice, const Screen& screen, SoakAction& action) {
    int roll = dice.below(10);
    action.followUp = roll < 7 ? MenuFollowUp::RingItem : roll < 9 ? MenuFollowUp::Elsewhere : MenuFollowUp::Leave;
    // Items for both menus are drawn whatever the follow-up, because which menu opens is known
    // only once the test sees the screen.
    action.generalItem = dice.below(3);
    action.collectionItem = dice.below(4);
    action.elsewhere = screen.anywhere(dice);
}

SoakAction drawAction(Dice& dice, const Screen& screen) {
    SoakAction action;
    action.kind = drawKind(dice);
    switch (action.kind) {
        case SoakKind::LeftClick:
            action.path = {screen.anywhere(dice)};
            break;
        case SoakKind::RubberBand:
        case SoakKind::CtrlDrag:
            action.path = dragPath(dice, screen);
            break;
        case SoakKind::RightClick: {
            SoakPoint p = screen.anywhere(dice);
            // Half the clicks are redrawn into the lower half, so about three in four land there:
            // for a height of 1080, y becomes 540 to 1079.
            if (dice.chance(50)) p.y = screen.height / 2 + dice.below(screen.height / 2);  // the ground
            action.path = {p};
            drawFollowUp(dice, screen, action);
            break;
        }
        case SoakKind::RightLook: {
            action.path = {screen.anywhere(dice)};
            // The first point is where the button goes down, so the path holds 3 to 9 points.
            int moves = dice.between(2, 8);
            for (int i = 0; i < moves; ++i) action.path.push_back(screen.anywhere(dice));
            drawFollowUp(dice, screen, action);
            break;
        }
        case SoakKind::ParentMenu:
            // No path is drawn: the test works out where the parent stands from the start pose.
            drawFollowUp(dice, screen, action);
            break;
        case SoakKind::Shrink:
        case SoakKind::Grow:
            action.holdMs = dice.between(20, 400);
            break;
        case SoakKind::Recall:
        case SoakKind::Store:
            action.digit = dice.between(1, 9);
            break;
        case SoakKind::Arrows: {
            int count = dice.between(1, 2);
            // The draws are independent, so both may name the same arrow.
            for (int i = 0; i < count; ++i) action.arrows.push_back(dice.below(4));
            action.holdMs = dice.between(30, 800);
            action.releaseInOrder = dice.chance(50);
            break;
        }
        case SoakKind::EdgeMove: {
            int points = dice.between(1, 4);
            for (int i = 0; i < points; ++i) action.path.push_back(screen.onEdge(dice));
            break;
        }
        // The remaining kinds are single key taps and keep the default fields.
        default:
            break;
    }
    return action;
}

}  // namespace

// The width must be at least 1 and the height at least 2, since half the height is used as a
// range. A count of 0 or less gives an empty script.
std::vector<SoakAction> soakScript(uint32_t seed, int count, int screenWidth, int screenHeight) {
    Dice dice(seed);
    Screen screen{screenWidth, screenHeight};
    std::vector<SoakAction> script;
    for (int i = 0; i < count; ++i) script.push_back(drawAction(dice, screen));
    return script;
}

// These texts are also tally keys: the soak test looks up "right click" and "collection parent
// menu" by spelling to count its right clicks, so a change here must be made there too.
const char* kindName(SoakKind kind) {
    switch (kind) {
        case SoakKind::LeftClick: return "left click";
        case SoakKind::RubberBand: return "rubber band";
        case SoakKind::CtrlDrag: return "Ctrl drag";
        case SoakKind::RightClick: return "right click";
        case SoakKind::RightLook: return "right-button look";
        case SoakKind::ParentMenu: return "collection parent menu";
        case SoakKind::NewCollection: return "n";
        case SoakKind::Delete: return "Delete";
        case SoakKind::Shrink: return "[ held";
        case SoakKind::Grow: return "] held";
        case SoakKind::Recall: return "digit";
        case SoakKind::Store: return "Alt+digit";
        case SoakKind::Home: return "0 (start pose)";
        case SoakKind::Space: return "space";
        case SoakKind::GroundLight: return "y";
        case SoakKind::Steering: return "m";
        case SoakKind::Arrows: return "arrows held";
        case SoakKind::EdgeMove: return "pointer to edges";
    }
    return "?";
}

// Writes only the fields that were set, for example "arrows held for 300 ms keys left up, released
// last first". The menu follow-up is left out; the test notes it as it happens.
std::string describe(const SoakAction& action) {
    std::ostringstream text;
    text << kindName(action.kind);
    if (!action.path.empty()) {
        text << " path";
        for (const SoakPoint& p : action.path) text << " (" << p.x << "," << p.y << ")";
    }
    if (action.holdMs) text << " for " << action.holdMs << " ms";
    if (action.kind == SoakKind::Recall || action.kind == SoakKind::Store) text << " " << action.digit;
    if (!action.arrows.empty()) {
        // Indexed by the arrow numbers, so the order must match kArrowKeys in the soak test.
        static const char* const names[] = {"left", "up", "right", "down"};
        text << " keys";
        for (int a : action.arrows) text << " " << names[a];
        text << (action.releaseInOrder ? ", released in order" : ", released last first");
    }
    return text.str();
}

}  // namespace reliability
