// InteractionController: the input state machine. Handlers only record what
// the user did; the 16 ms tick turns the records into moves, selections,
// drags, scaling, deletion and menu commands.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "input/arrange_order.h"
#include "input/find_line.h"
#include "input/keyboard_state.h"
#include "scene/world_history.h"

struct Collection;
struct RadialMenu;
struct WorldContext;
struct WorldObject;

// "Delete 3 documents", "Move 1 document"; "objects" once one is not a document.
std::string objectCountLabel(const char* verb, const std::vector<WorldObject*>& objects);

// GLUT's numbers for the inputs the controller binds.
enum MouseButton : int { LeftButton = 0, MiddleButton = 1, RightButton = 2 };
enum ButtonState : int { ButtonDown = 0, ButtonUp = 1 };

enum ArrowKey : int { ArrowLeft = 100, ArrowUp = 101, ArrowRight = 102, ArrowDown = 103 };

struct InteractionController {
    WorldContext* context;          // not owned
    int moveForward = 0;            // 1 up arrow held, -1 down arrow held
    int moveSideways = 0;           // 1 right arrow held, -1 left arrow held
    // A held arrow or bracket takes its first step on the press itself, so
    // the screen answers at once; the next tick's step is then left out.
    bool forwardStepTaken = false;
    bool sidewaysStepTaken = false;
    bool shrinkStepTaken = false;
    bool growStepTaken = false;
    bool keyboardMoveEnabled = true;
    // A world of files: an arrow's tap steps once, held arrows and brackets
    // speed up, Tab and Page Down / Up step through the documents, a double
    // click frames one, and its general menu and Ctrl+G arrange and group
    // documents. The seed's world keeps its own rates, menu and bindings.
    bool worldOfFiles = false;
    int forwardOwed = 0;            // an arrow's press the tick has not stepped for yet: its direction
    int sidewaysOwed = 0;
    int forwardTicks = 0;           // ticks an axis has moved since its arrow went down
    int sidewaysTicks = 0;
    int scaleTicks = 0;             // ticks a bracket has scaled since it went down
    int lastClickMs = -1;           // GLUT's clock at the last left click's release, for a double click
    int lastClickX = 0, lastClickY = 0;
    bool framePending = false;      // a double click: the selection it makes is flown to
    int pointerX = 0;               // mouse-look reference and steering target, window pixels, y down
    int pointerY = 0;
    int lookStartX = 0;             // where the right button went down; the pointer returns there
    int lookStartY = 0;
    int lookDeltaX = 0;             // pointer travel since the last tick during mouse look
    int lookDeltaY = 0;
    // The hand's travel during a right-button look, measured event to event from the press point
    // across the warps to the centre: 10 pixels or more make it a look that opens no menu.
    float lookTravel = 0;
    int lookLastX = 0;              // the last position a motion event gave, in its own frame
    int lookLastY = 0;
    bool lookWarpPending = false;   // a warp to the centre has not shown in the events yet
    bool lookPressFrame = false;    // events still come from before the press's warp
    bool mouseLookActive = false;
    bool pointerSteering = false;   // toggled by m
    bool mouseLookEnabled = true;
    bool selectionPending = false;  // a selection pick waits to be applied by the tick
    bool selectionEnabled = true;
    bool rubberBandActive = false;
    int clickThreshold = 10;        // pixels of travel from which a click is a rectangle
    int pressX = 0;                 // last left press without Ctrl
    int pressY = 0;
    int dragPointerX = 0;
    int dragPointerY = 0;
    bool dragActive = false;        // Ctrl + left button moves the selection
    bool dragEnabled = true;
    bool commandsEnabled = true;
    bool deleteRequested = false;
    bool endRequested = false;      // Escape or "Exit": the application ends the program next
    bool growHeld = false;          // ]
    bool shrinkHeld = false;        // [
    bool collectionMenuOpen = false;
    bool generalMenuOpen = false;
    bool rightPressPending = false;
    bool menuRequested = false;     // a right click's pick decides which menu opens
    int menuHitId = -1;
    Collection* menuCollection = nullptr;  // the collection whose menu is open; one of `collections`
    int menuX = -1;                 // the last right press: centre of the next menu
    int menuY = -1;
    bool menuClickPending = false;
    // The selection as a left press chose a menu item: the press's release
    // picks anew before the item's command may run. Not owned; may hold
    // objects that have left the world since.
    std::vector<WorldObject*> selectionAtMenuPress;
    int windowWidth;                // the tick's copy of windowSizeNow(), read as each tick starts
    int windowHeight;
    std::vector<WorldObject*> selected;   // pick order, no duplicates, not owned
    RadialMenu* currentMenu = nullptr;    // the menu built last; owned, released when replaced
    std::deque<Collection*> collections;  // created here, owned; dropped when their parent is deleted
    KeyboardState keyboard;               // the key events as X reports them, and the modifiers really held
    unsigned shrinkKey = 0;               // the keycode whose release ends shrinking; 0 for none
    unsigned growKey = 0;                 // likewise for growing
    // Every change to the world goes through it; declared after `collections`,
    // which it reorders, and gone before them is fine: it frees only what is out of the world.
    WorldHistory history;
    FindLine find;                        // the find line's text and matches
    std::uint64_t dragStep = 0;           // the history's serial of the drag being recorded
    std::uint64_t scaleStep = 0;          // and of the scaling from a bracket's press to its release

    explicit InteractionController(WorldContext* context);
    ~InteractionController();
    InteractionController(const InteractionController&) = delete;
    InteractionController& operator=(const InteractionController&) = delete;

    // Input handlers.
    void mouseButton(int button, int state, int x, int y);
    void dragButton(int button, int state, int x, int y, bool ctrl);
    void startDrag(int x, int y);
    void selectionButton(int state, int x, int y);
    void requestPointPick(int x, int y);
    void lookButton(int state, int x, int y);
    void menuButton(int button, int state, int x, int y);
    void pointerMoved(int x, int y);
    void pointerDragged(int x, int y);
    void measureLook(int x, int y);
    void keyEvent(const KeyEvent& key);  // to keyPressed or keyReleased
    void keyPressed(const KeyEvent& key);
    bool actsOnPress(const KeyEvent& key) const;  // neither a repeat nor composed text
    void stopFlightFor(const KeyEvent& key);
    void steeringKey(const KeyEvent& key);   // `m`; leaves the key to the others
    bool commandKey(const KeyEvent& key);    // a command of a single key; false for any other
    bool scaleKeyPressed(const KeyEvent& key);  // `[` or `]`; false for any other key
    void bookmarkKey(const KeyEvent& key);  // a digit, with Alt or alone; any other key does nothing
    void keyReleased(const KeyEvent& key);
    void specialPressed(int key);
    void specialReleased(int key);
    void createCollectionAtScreenCentre();
    // `/` or Ctrl+F opens the find line; while open it takes every key
    // (true). False for a key it leaves to the commands.
    bool findKey(const KeyEvent& key);
    void typeIntoFind(const std::string& utf8);  // typed text, UTF-8, while the find line is open
    void stepFind(int direction);                // to the next (+1) or previous (-1) match
    bool showFind();                             // true when the find line or its highlights changed
    // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y; false for any other key.
    bool historyKey(const KeyEvent& key);  // Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y
    void undoLast();
    void redoNext();
    // The selection, the menu and the message line after a step moved: `left`
    // holds what it took out of the world.
    void afterHistoryMove(const HistoryStep* step, const PointerTable& left, const char* verb, const char* none);
    void endGestureSteps();
    // One step for a command that changes nothing but the switches.
    void toggleSwitch(bool& value, const char* label);
    void openSelectedDocument();  // Enter: the one selected document's file, in the desktop's application
    // The page each document was kept at (after a restore): its texture turned to it.
    void showKeptPages();
    void showKeptPage(WorldObject& document);  // its kept page, once its texture tells its pages
    // A world of files: Tab / Shift+Tab and Page Down / Page Up select the next
    // or previous document in the world's order and fly to frame it.
    bool stepKeyPressed(const KeyEvent& key);
    bool stepSpecialPressed(int key);
    void stepThroughDocuments(int direction);
    void selectOnly(WorldObject* object);
    void frameDocument(const WorldObject& document);
    void noteClick(int x, int y);  // a second click close by, soon after, frames what it selects
    // "Arrange by ...": every document that is no collection's child laid out
    // again in that order, gliding, as one step named `label`.
    void arrangeDocuments(ArrangeOrder order, const char* label);
    // "Group Selected" and Ctrl+G: the selected documents as one collection,
    // the first selected its parent, the others its children in a grid.
    void groupSelected(const std::vector<WorldObject*>& chosen);
    bool groupKey(const KeyEvent& key);  // Ctrl+G in a world of files; false for any other key

    // The tick and its steps.
    // True when it may have changed what a frame shows: the camera moved or
    // turned, or a step had something to apply or a pick to wait for.
    bool tick();
    bool hasWorkToApply() const;
    void moveByKeys();
    void stepForward();
    void stepSideways();
    // The first step of a bracket pressed: the selection as it is, unless a pick is still to apply.
    bool scaleOnPress(float direction);
    void mouseLook();
    void applySelection();
    void dragSelection();
    void runCommands();
    void scaleSelection(float step);
    void handleMenuRequest();
    void handleMenuClick();

    WorldObject* newDocument(float x, float y, float z);
    void deleteSelection();
    void recordDeletion(const std::vector<Collection*>& orphaned);
    void dropCollection(Collection* collection);    // and frees it
    void detachCollection(Collection* collection);  // out of the world, not freed
    void adoptMenu(RadialMenu* menu);
    void setSelectedTint(float red, float green, float blue);
    const WorldObject* selectedFileDocument() const;  // the one selected object, when it shows a file
    void showSelectedFileName();
    bool turnSelectedPage(int step);  // Page Down (+1) and Page Up (-1) on one selected PDF
};
