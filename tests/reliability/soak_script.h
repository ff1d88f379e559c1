// The soak's script: a fixed list of user actions drawn from a seed, so a failing run can be
// replayed. It decides what to do and where; carrying it out and watching the screen is the test's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

enum class SoakKind {
    LeftClick,      // select what is under a point, or deselect
    RubberBand,     // left drag in any direction
    CtrlDrag,       // move the selection
    RightClick,     // open a menu where nothing (or a collection's parent) is
    RightLook,      // look around with the right button held; a menu opens where it went down
    ParentMenu,     // fly to the start pose (bookmark 0), make a collection, right-click its parent
    NewCollection,  // n
    Delete,
    Shrink,         // [ held
    Grow,           // ] held
    Recall,         // digit 1..9
    Store,          // Alt + digit 1..9 (bookmark 0 keeps the start pose)
    Home,           // 0: fly back to the start pose
    Space,          // fly to the one selected object
    GroundLight,    // y
    Steering,       // m
    Arrows,         // one or two arrows held, then released
    EdgeMove,       // the pointer to the screen's edges and corners
};

// What the left press after an opened menu does.
enum class MenuFollowUp { RingItem, Elsewhere, Leave };

struct SoakPoint {
    int x = 0, y = 0;  // screen pixels, top-left origin
};

struct SoakAction {
    SoakKind kind = SoakKind::LeftClick;
    std::vector<SoakPoint> path;  // click point; drag start .. end; look press point, then moves
    int holdMs = 0;               // held keys and arrows
    int digit = 0;
    std::vector<int> arrows;      // 0 left, 1 up, 2 right, 3 down, pressed in this order
    bool releaseInOrder = true;   // otherwise the last pressed goes first
    MenuFollowUp followUp = MenuFollowUp::RingItem;
    int generalItem = 0;          // ring item of a general menu, 0..2
    int collectionItem = 0;       // ring item of a collection menu, 0..3
    SoakPoint elsewhere;          // the follow-up press when it is not on an item
};

std::vector<SoakAction> soakScript(uint32_t seed, int count, int screenWidth, int screenHeight);
const char* kindName(SoakKind kind);
std::string describe(const SoakAction& action);

}  // namespace reliability
