// The keys as the user presses them, on two layouts: a digit with every combination of Shift, Ctrl
// and Alt, with the lock keys off and on, stores or recalls by the key, whatever character the
// layout makes of it; control codes that look like Escape or Delete end and delete nothing; a held
// key runs its command once.
#include "world_scenario.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>

#include <set>

using namespace e2e;

namespace {

enum class Lock { Off, NumLock, CapsLock };

const char* describe(Lock lock) {
    switch (lock) {
        case Lock::NumLock: return "NumLock on";
        case Lock::CapsLock: return "CapsLock on";
        default: return "no lock";
    }
}

struct Chord {
    const char* name;
    Modifiers held;
};

const Chord kChords[] = {
    {"none", {}},
    {"Shift", {XK_Shift_L}},
    {"Ctrl", {XK_Control_L}},
    {"Ctrl+Shift", {XK_Control_L, XK_Shift_L}},
    {"Alt", {XK_Alt_L}},
    {"Alt+Shift", {XK_Alt_L, XK_Shift_L}},
};

bool stores(const Chord& chord) { return chord.held == Modifiers{XK_Alt_L}; }

unsigned lockedModifiers(Display* display) {
    XkbStateRec state;
    XkbGetState(display, XkbUseCoreKbd, &state);
    return state.locked_mods;
}

struct Keyboard : WorldScenario, ::testing::WithParamInterface<const char*> {
    XInput quick;               // no pause between events: the waits are on what is drawn
    std::set<int> storedSlots;  // what the program should hold by now
    std::string lastMessage;

    void setLayout(const char* layout) {
        ChildProcess setter;
        SpawnOptions options;
        options.setEnvironment = {"DISPLAY=" + x.displayName};
        setter.start({"setxkbmap", layout}, options);
        ASSERT_TRUE(setter.waitForExit(kLongWait) && setter.status.exited && setter.status.code == 0)
            << "setxkbmap " << layout << ": " << setter.status.describe();
    }

    void setLock(Lock lock) {
        const unsigned numLock = XkbKeysymToModifiers(x.display, XK_Num_Lock);
        auto on = [&](unsigned mask) { return (lockedModifiers(x.display) & mask) != 0; };
        // Each lock key toggles: tap it until it is as wanted.
        bool wantNum = lock == Lock::NumLock, wantCaps = lock == Lock::CapsLock;
        if (on(numLock) != wantNum) quick.tapKey(XK_Num_Lock);
        if (on(LockMask) != wantCaps) quick.tapKey(XK_Caps_Lock);
        ASSERT_TRUE(waitFor([&] { return on(numLock) == wantNum && on(LockMask) == wantCaps; }))
            << "the locks are not as wanted: " << describe(lock);
    }

    // Holds the chord, presses the key carrying `digit` as it is (no Shift added), and waits
    // with the key down until line 5 tells the digit's store or recall.
    void pressDigit(KeySym key, int digit, const Chord& chord, const std::string& what) {
        if (HasFailure()) return;  // the first wrong step tells; the rest would each wait in vain
        bool store = stores(chord);
        std::string expected = store ? "Bookmarked Location: " : storedSlots.count(digit) ? "Recalled Location: "
                                                                                      : "Empty Location: ";
        expected += std::to_string(digit);
        ASSERT_NE(expected, lastMessage) << "the table must change the message from one step to the next";
        quick.pressAll(chord.held);
        quick.pressKey(key);
        bool told = waitUntilShown([&](const Image& screen) { return showsMessageLine(screen, 5, expected); });
        quick.releaseKey(key);
        quick.releaseAll(chord.held);
        EXPECT_TRUE(told) << what << " with " << chord.name << ": line 5 does not read \"" << expected << "\"";
        if (store) storedSlots.insert(digit);
        lastMessage = expected;
    }
};

}  // namespace

// Top row: every digit shows up under every chord across the three lock states; keypad digits with
// NumLock on. Ctrl+8 (Delete's code), Ctrl+3, Ctrl+Shift+3 and Ctrl+[ (Escape's) delete and end
// nothing, though a page is selected all along; the Delete and Escape keys still do.
TEST_P(Keyboard, ADigitStoresWithAltAloneAndRecallsOtherwiseWhateverTheLayoutAndLocks) {
    const char* layout = GetParam();
    setLayout(layout);  // before the program reads the keymap
    ASSERT_TRUE(startWorld());
    quick = input;
    quick.gap = std::chrono::milliseconds(0);
    ScreenPoint page = startDocumentAt(0);
    input.click(page.x, page.y);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
        return readObjectCount(screen) == 101 && showsSelected(screen, startDocumentBox(0));
    })) << seen();

    const Lock locks[] = {Lock::Off, Lock::NumLock, Lock::CapsLock};
    for (int l = 0; l < 3; ++l) {
        setLock(locks[l]);
        for (int c = 0; c < 6; ++c)
            for (int digit = 0; digit < 10; ++digit)
                if ((digit + c + l) % 3 == 0)
                    pressDigit(XK_0 + digit, digit, kChords[c],
                               std::string(layout) + ", " + describe(locks[l]) + ", top row " + std::to_string(digit));
    }
    setLock(Lock::NumLock);
    for (int c : {0, 2, 4})
        for (int digit : {1, 5, 8})
            pressDigit(XK_KP_0 + digit, digit, kChords[c],
                       std::string(layout) + ", keypad " + std::to_string(digit));
    setLock(Lock::Off);
    // Ctrl+Alt is not Alt alone; with 3 it is Escape's code on the US layout.
    pressDigit(XK_3, 3, Chord{"Ctrl+Alt", {XK_Control_L, XK_Alt_L}}, std::string(layout) + ", top row 3");
    quick.tapKey(XK_bracketleft, {XK_Control_L});
    pressDigit(XK_7, 7, kChords[0], std::string(layout) + ", after Ctrl+[");

    EXPECT_TRUE(program.running()) << "a control code ended the program";
    EXPECT_TRUE(waitForObjectCount(101)) << "a control code deleted the selection: " << seen();
    input.tapKey(XK_Delete);
    EXPECT_TRUE(waitForObjectCount(100)) << "the Delete key deleted nothing: " << seen();
    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
}

INSTANTIATE_TEST_SUITE_P(Layouts, Keyboard, ::testing::Values("us", "fr"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// X repeats a held key (after 660 ms, 25 times a second on this server): held for two seconds, n
// still makes one collection.
using HeldKey = WorldScenario;

TEST_F(HeldKey, RunsItsCommandOnce) {
    ASSERT_TRUE(startWorld());
    XKeyboardControl repeat;
    repeat.auto_repeat_mode = AutoRepeatModeOn;
    XChangeKeyboardControl(x.display, KBAutoRepeatMode, &repeat);
    input.pressKey(XK_n);
    pause(std::chrono::seconds(2));
    input.releaseKey(XK_n);
    // Once this is told, every event before it has been handled.
    input.tapKey(XK_2, {XK_Alt_L});
    ASSERT_TRUE(waitUntilShown([](const Image& screen) { return showsMessageLine(screen, 5, "Bookmarked Location: 2"); }));
    EXPECT_EQ(readObjectCount(shown), 102) << "one collection's parent added to the 101 objects";
}
