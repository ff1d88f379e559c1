// The keys as the user presses them, on the layouts people use: a digit with every combination of
// Shift, Ctrl and Alt, with the lock keys off and on, stores or recalls by the key, whatever
// character the layout makes of it (Czech letters on the top row, the keypad whatever NumLock
// says); n, y, m and the brackets work on Cyrillic and Greek layouts and with CapsLock; scaling
// stops with its key however the modifiers were let go; a tap is not lost however late the
// program handles it; control codes that look like Escape or Delete end and delete nothing; a
// held key runs its command once.
#include "world_scenario.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <signal.h>

#include <functional>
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

struct Keyboard;

// One run of the program on one layout: the full digit sweep where `sweep` is set, then the
// row's own steps, each of which failed when keys were read through GLUT's characters.
struct LayoutRow {
    const char* name;
    const char* layout;  // as setxkbmap takes it
    bool sweep;
    std::function<void(Keyboard&)> steps;
};

void PrintTo(const LayoutRow& row, std::ostream* out) { *out << row.name; }

struct Keyboard : WorldScenario, ::testing::WithParamInterface<LayoutRow> {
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

    // Taps the key and waits for what it does: n adds a collection's parent, y lights the ground
    // (or not), m turns the view toward the pointer until tapped again.
    void tapN(KeySym key, const std::string& what) {
        if (HasFailure()) return;
        int before = readObjectCount(shown);
        quick.tapKey(key);
        EXPECT_TRUE(waitForObjectCount(before + 1)) << what << ": no collection made: " << seen();
    }
    void tapY(KeySym key, const std::string& what) {
        if (HasFailure()) return;
        Image before = capture();
        Rect ground{300, 680, before.width - 324, before.height - 688};
        quick.tapKey(key);
        EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
            return countDifferences(before, screen, ground, 2) * 2 > ground.width * ground.height;
        })) << what << ": the ground's lighting did not change";
    }
    void tapM(KeySym key, const std::string& what) {
        if (HasFailure()) return;
        Rect view{0, 100, screenWidth(), screenHeight() - 200};
        Image before = capture();
        quick.tapKey(key);
        // Steering aims where the pointer last moved: a pixel beside the corner it rests in.
        quick.moveTo(kParkX - 1, kParkY);
        EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return countDifferences(before, screen, view, 8) > 5000; }))
            << what << ": the view does not turn toward the pointer";
        quick.tapKey(key);
        EXPECT_TRUE(waitUntilStill()) << what << ": the view still turns after m again";
        parkPointer();
    }
    // Clicks start-up document `index` and waits for it to show selected.
    void select(int index) {
        if (HasFailure()) return;
        ScreenPoint page = startDocumentAt(index);
        input.click(page.x, page.y);
        parkPointer();
        EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return showsSelected(screen, startDocumentBox(index)); }))
            << "document " << index << " does not show selected: " << seen();
    }
    // Two captures in a row alike: nothing moves any more.
    bool waitUntilStill() {
        Image last;
        return waitUntilShown([&](const Image& screen) {
            bool same = !last.pixels.empty() && countDifferences(last, screen, wholeScreen(), 0) == 0;
            last = screen;
            return same;
        });
    }
    // Presses `press` in order until the selected page's red grows (or shrinks) by a fifth, lets go
    // of `release` in order, then sees the page come to rest.
    void scale(const Modifiers& press, const Modifiers& release, bool grows, const std::string& what) {
        if (HasFailure()) return;
        int before = redBlob(capture(), wholeScreen()).count;
        quick.pressAll(press);
        bool scaled = waitUntilShown([&](const Image& screen) {
            int now = redBlob(screen, wholeScreen()).count;
            return grows ? now > before * 6 / 5 : now < before * 4 / 5;
        });
        for (KeySym key : release) quick.releaseKey(key);
        EXPECT_TRUE(scaled) << what << ": the page did not " << (grows ? "grow" : "shrink") << " from " << before;
        // A page that keeps growing keeps changing what is drawn, magnified past the screen's size.
        EXPECT_TRUE(waitUntilStill()) << what << ": the page keeps scaling after its key was let go";
    }
    // n, y, m and the brackets on a layout whose letters are not Latin, pressed where the
    // US layout has them; a page is selected.
    void lettersAndBrackets(KeySym n, KeySym y, KeySym m, KeySym grow, KeySym shrink, const std::string& what) {
        scale({grow}, {grow}, true, what + ", ]");
        scale({shrink}, {shrink}, false, what + ", [");
        tapY(y, what + ", y");
        tapN(n, what + ", n");
        tapM(m, what + ", m");
    }
    // Holds the program still while a whole chord is pressed and let go, as a loaded machine
    // handles input late.
    void tapWhileStopped(KeySym key, const Modifiers& held) {
        ASSERT_EQ(kill(program.process.pid, SIGSTOP), 0);
        quick.pressAll(held);
        quick.pressKey(key);
        quick.releaseKey(key);
        quick.releaseAll(held);
        pause(std::chrono::milliseconds(200));
        ASSERT_EQ(kill(program.process.pid, SIGCONT), 0);
    }
    void lockGroup(int group) {
        XkbLockGroup(x.display, XkbUseCoreKbd, group);
        XSync(x.display, False);
        ASSERT_TRUE(waitFor([&] {
            XkbStateRec state;
            XkbGetState(x.display, XkbUseCoreKbd, &state);
            return state.locked_group == group;
        })) << "group " << group << " is not locked";
    }
};

}  // namespace

// Top row: every digit shows up under every chord across the three lock states; keypad digits with
// NumLock on. Ctrl+8 (Delete's code), Ctrl+3, Ctrl+Shift+3 and Ctrl+[ (Escape's) delete and end
// nothing, though a page is selected all along; the Delete and Escape keys still do.
void sweepDigits(Keyboard& k, const char* layout) {
    const Lock locks[] = {Lock::Off, Lock::NumLock, Lock::CapsLock};
    for (int l = 0; l < 3; ++l) {
        k.setLock(locks[l]);
        for (int c = 0; c < 6; ++c)
            for (int digit = 0; digit < 10; ++digit)
                if ((digit + c + l) % 3 == 0)
                    k.pressDigit(XK_0 + digit, digit, kChords[c],
                                 std::string(layout) + ", " + describe(locks[l]) + ", top row " + std::to_string(digit));
    }
    k.setLock(Lock::NumLock);
    for (int c : {0, 2, 4})
        for (int digit : {1, 5, 8})
            k.pressDigit(XK_KP_0 + digit, digit, kChords[c], std::string(layout) + ", keypad " + std::to_string(digit));
    k.setLock(Lock::Off);
    // Ctrl+Alt is not Alt alone; with 3 it is Escape's code on the US layout.
    k.pressDigit(XK_3, 3, Chord{"Ctrl+Alt", {XK_Control_L, XK_Alt_L}}, std::string(layout) + ", top row 3");
    k.quick.tapKey(XK_bracketleft, {XK_Control_L});
    k.pressDigit(XK_7, 7, kChords[0], std::string(layout) + ", after Ctrl+[");
    EXPECT_TRUE(k.program.running()) << "a control code ended the program";
    EXPECT_TRUE(k.waitForObjectCount(101)) << "a control code deleted the selection: " << k.seen();
    k.input.tapKey(XK_Delete);
    EXPECT_TRUE(k.waitForObjectCount(100)) << "the Delete key deleted nothing: " << k.seen();
}

// The keys that carry 2 to 6 on a Czech keyboard type letters beyond Latin-1 (ě š č ř ž).
void czechDigits(Keyboard& k) {
    const KeySym keys[] = {XK_ecaron, XK_scaron, XK_ccaron, XK_rcaron, XK_zcaron};
    const Chord alt{"Alt", {XK_Alt_L}}, none{"none", {}};
    const struct {
        int digit;
        const Chord& chord;
    } presses[] = {{2, alt}, {2, none}, {3, none}, {3, alt}, {4, none}, {4, alt}, {5, alt}, {6, none}, {6, alt}, {5, none}};
    for (const auto& press : presses)
        k.pressDigit(keys[press.digit - 2], press.digit, press.chord, "cz, top row " + std::to_string(press.digit));
}

const LayoutRow kRows[] = {
    // `]` let go after Shift (its release then types `}`) stops the growing; the keypad with
    // NumLock off gives digits and its Del deletes.
    {"us", "us", true,
     [](Keyboard& k) {
         k.select(1);
         k.scale({XK_bracketright, XK_Shift_L}, {XK_bracketright, XK_Shift_L}, true, "us, ] let go after Shift");
         for (int digit : {2, 4, 6, 8, 9}) k.pressDigit(XK_KP_0 + digit, digit, kChords[digit % 3 == 0 ? 4 : 0],
                                                         "us, NumLock off, keypad " + std::to_string(digit));
         k.input.tapKey(XK_KP_Delete);
         EXPECT_TRUE(k.waitForObjectCount(99)) << "the keypad's Del deleted nothing: " << k.seen();
         k.select(2);
     }},
    // Alt+3 pressed and let go while the program is stopped still stores: the key is read from
    // its event, not asked for afterwards.
    {"fr", "fr", true,
     [](Keyboard& k) {
         k.select(1);
         k.tapWhileStopped(XK_3, {XK_Alt_L});
         EXPECT_TRUE(k.waitUntilShown([](const Image& s) { return showsMessageLine(s, 5, "Bookmarked Location: 3"); }))
             << "fr, Alt+3 tapped while the program was stopped: not stored";
     }},
    {"cz", "cz", false, czechDigits},
    {"ru", "ru", false,
     [](Keyboard& k) {
         k.lettersAndBrackets(XK_Cyrillic_te, XK_Cyrillic_en, XK_Cyrillic_softsign, XK_Cyrillic_hardsign,
                              XK_Cyrillic_ha, "ru");
     }},
    {"gr", "gr", false,
     [](Keyboard& k) {
         k.lettersAndBrackets(XK_Greek_nu, XK_Greek_upsilon, XK_Greek_mu, XK_bracketright, XK_bracketleft, "gr");
     }},
    // Switched to while running (the program re-reads the mapping), with the Russian group locked.
    {"us_ru", "us", false,
     [](Keyboard& k) {
         k.setLayout("us,ru");
         k.lockGroup(1);
         k.lettersAndBrackets(XK_n, XK_y, XK_m, XK_bracketright, XK_bracketleft, "us,ru with ru locked");
         k.lockGroup(0);
     }},
    {"us_capslock", "us", false,
     [](Keyboard& k) {
         k.setLock(Lock::CapsLock);
         k.tapY(XK_y, "CapsLock, y");
         k.tapN(XK_n, "CapsLock, n");
         k.tapM(XK_m, "CapsLock, m");
         k.setLock(Lock::Off);
     }},
    // AltGr+9 types `]`; let go of AltGr first and the release types 9.
    {"de", "de", false,
     [](Keyboard& k) {
         k.scale({XK_ISO_Level3_Shift, XK_9}, {XK_ISO_Level3_Shift, XK_9}, true, "de, AltGr let go before 9");
     }},
};

TEST_P(Keyboard, EveryBindingWorksWhateverTheLayoutAndLocks) {
    const LayoutRow& row = GetParam();
    setLayout(row.layout);  // before the program reads the keymap
    ASSERT_TRUE(startWorld());
    quick = input;
    quick.gap = std::chrono::milliseconds(0);
    ScreenPoint page = startDocumentAt(0);
    input.click(page.x, page.y);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
        return readObjectCount(screen) == 101 && showsSelected(screen, startDocumentBox(0));
    })) << seen();

    if (row.sweep) sweepDigits(*this, row.layout);  // deletes the selected page at its end
    row.steps(*this);

    EXPECT_TRUE(program.running()) << "a key ended the program";
    int count = readObjectCount(shown);
    input.tapKey(XK_Delete);
    EXPECT_TRUE(waitForObjectCount(count - 1)) << "the Delete key deleted nothing: " << seen();
    // Escape with Ctrl is still the Escape key, tapped however late the program looks.
    tapWhileStopped(XK_Escape, {XK_Control_L});
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
}

INSTANTIATE_TEST_SUITE_P(Layouts, Keyboard, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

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
