// The find line: names matched without regard to case in any script, and its
// keys on a real controller: every character is its text and runs no command,
// Enter and Tab select and frame the next match, Shift+Tab the previous, and
// Escape closes it before it ends anything.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "controller_fixture.h"
#include "input/find_line.h"
#include "input/key_event.h"
#include "scene/world_object.h"

namespace {

struct MatchCase {
    const char* name;
    const char* query;
    bool holds;
};

// Typed through an input method or pasted: scripts without case, letters
// folded, decomposed forms and bytes that are no UTF-8 at all.
const MatchCase kMatchCases[] = {
    {"Dune.png", "dune", true},
    {"dune at sunset.png", "DUNE", true},
    {"D\xc3\xbcne.png", "dune", false},                // ü is not u
    {"D\xc3\xbcne.png", "D\xc3\x9cNE", true},          // DÜNE
    {"Du\xcc\x88ne.png", "d\xc3\xbcne", true},          // u and a combining diaeresis
    {"D\xc3\xbcne.png", "du", false},                  // a base letter alone is not the composed one
    {"\xe6\x97\xa5\xe6\x9c\xac.png", "\xe6\x97\xa5\xe6\x9c\xac", true},  // 日本
    {"\xe6\x97\xa5\xe6\x9c\xac.png", "\xe6\x9c\xac", true},              // 本
    {"\xe6\x97\xa5\xe6\x9c\xac.png", "\xe4\xb8\xad", false},             // 中
    {"\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1.png", "\xce\xa9\xce\x9c\xce\x88\xce\x93\xce\x91", true},  // Ωμέγα, ΩΜΈΓΑ
    {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.png", "\xd0\xbf\xd0\xa0\xd0\x98", true},  // Привет, пРИ
    {"Stra\xc3\x9f" "e.png", "STRASSE", true},         // ß folds to ss
    {"a\xff" "dune.png", "DUNE", true},                // a byte that starts no character
    {"Dune.png", "", false},                           // nothing typed matches nothing
};

TEST(NameMatch, FoldsCaseAndFormInAnyScript) {
    for (const MatchCase& c : kMatchCases)
        EXPECT_EQ(foldedNameHolds(foldForMatch(c.name), foldForMatch(c.query)), c.holds)
            << "\"" << c.name << "\" holding \"" << c.query << "\"";
}

TEST(FindLineText, EditsWholeCharactersAndTakesNoControlCharacters) {
    FindLine line;
    line.openLine();
    line.type("d");
    line.type("\xc3\xbc");  // ü
    line.type("\x7f");      // Delete
    line.type("\t");
    line.type("\xe6\x97\xa5");  // 日
    EXPECT_EQ(line.text, "d\xc3\xbc\xe6\x97\xa5");
    line.eraseLast();
    EXPECT_EQ(line.text, "d\xc3\xbc");
    line.eraseLast();
    EXPECT_EQ(line.text, "d");
    line.eraseLast();
    line.eraseLast();
    EXPECT_EQ(line.text, "");
}

TEST(FindLineMatches, CountsNamedDocumentsStepsBothWaysAndForgetsWhatLeftTheWorld) {
    WorldObject dune, sunset, umlaut, japanese, seedDocument;
    dune.sourcePath = "/photos/Dune.png";
    sunset.sourcePath = "/photos/dune at sunset.png";
    umlaut.sourcePath = "/photos/D\xc3\xbcne.png";
    japanese.sourcePath = "/photos/\xe6\x97\xa5\xe6\x9c\xac.png";
    std::deque<WorldObject*> world = {&dune, &seedDocument, &sunset, &umlaut, &japanese};

    FindLine line;
    line.openLine();
    line.refresh(world);
    EXPECT_EQ(line.countText(), "") << "nothing typed yet";
    line.type("dune");
    line.refresh(world);
    EXPECT_EQ(line.countText(), "2 of 4");
    EXPECT_EQ(line.step(1), &dune);
    EXPECT_EQ(line.step(1), &sunset);
    EXPECT_EQ(line.step(1), &dune) << "past the last comes the first";
    EXPECT_EQ(line.step(-1), &sunset) << "before the first comes the last";

    world.erase(world.begin() + 2);  // the current match deleted
    line.refresh(world);
    EXPECT_EQ(line.countText(), "1 of 3");
    EXPECT_EQ(line.current, nullptr);
    EXPECT_EQ(line.step(-1), &dune);

    line.eraseLast();
    line.eraseLast();
    line.eraseLast();
    line.eraseLast();
    line.type("\xe6\x9c\xac");  // 本
    line.refresh(world);
    EXPECT_EQ(line.countText(), "1 of 3");
    EXPECT_EQ(line.step(1), &japanese);
}

using FindKeysTest = ControllerTest;

// Each character a key of its own that types it, as the X events give them.
void typeText(ControllerTest& test, const std::string& keys) {
    for (char character : keys) {
        KeyEvent press = test.keyEvent(static_cast<unsigned char>(character), true);
        press.text = std::string(1, character);
        test.controller.keyPressed(press);
        test.releaseKey(static_cast<unsigned char>(character));
    }
}

TEST_F(FindKeysTest, TypedKeysAreTextAndRunNoCommand) {
    WorldObject* document = addDocument(30, 10, 0);
    document->sourcePath = "/photos/n y m 1 [].png";
    selectByTick({document});
    const bool groundLit = scene.groundLit;
    const float scale = document->scale;
    const std::size_t objects = scene.objects.size();
    const std::deque<std::string> lines = scene.hudLines;

    tapKey('/');
    ASSERT_TRUE(controller.find.open);
    typeText(*this, "nym1[]");
    typeText(*this, "\x7f");      // Delete
    tapKey('z', GLUT_ACTIVE_CTRL);  // undo elsewhere
    ticks(5);
    renderFrame();
    EXPECT_EQ(controller.find.text, "nym1[]");
    EXPECT_EQ(scene.groundLit, groundLit) << "y switched the ground's lighting";
    EXPECT_FALSE(controller.pointerSteering) << "m switched steering on";
    EXPECT_EQ(scene.objects.size(), objects) << "n made a collection, or Delete deleted";
    EXPECT_EQ(document->scale, scale) << "[ or ] scaled";
    EXPECT_FALSE(scene.bookmarks[1].valid);
    EXPECT_EQ(scene.hudLines[5], lines[5]) << "1 recalled a bookmark";
    EXPECT_TRUE(scene.findBar.open);
    EXPECT_EQ(scene.findBar.text, "nym1[]");
    EXPECT_EQ(scene.findBar.count, "0 of 1");

    tapKey(kBindingBackSpace);
    EXPECT_EQ(controller.find.text, "nym1[");
    tapKey(kBindingEscape);
    EXPECT_FALSE(controller.find.open);
    EXPECT_FALSE(controller.endRequested) << "the Escape that closes the find line ends the program";
    ticks(1);
    EXPECT_FALSE(scene.findBar.open);
    tapKey(kBindingEscape);
    EXPECT_TRUE(controller.endRequested);
}

TEST_F(FindKeysTest, EnterAndTabSelectAndFrameTheNextMatchShiftTabThePrevious) {
    WorldObject* first = addDocument(30, 10, -20);
    WorldObject* other = addDocument(40, 10, 0);
    WorldObject* second = addDocument(60, 14, 25);
    first->sourcePath = "/photos/Dune.png";
    other->sourcePath = "/photos/sea.png";
    second->sourcePath = "/photos/dune at sunset.png";
    second->fitShapeTo(200, 300);  // a portrait page: its height decides the framing

    tapKey('/');
    typeText(*this, "DUNE");
    ticks(1);
    EXPECT_EQ(scene.findBar.count, "2 of 3");
    EXPECT_EQ(scene.labels.highlighted.size(), 2u);
    EXPECT_EQ(scene.labels.highlighted.count(other), 0u);

    struct Step {
        int key;
        int modifiers;
        WorldObject* reaches;
    };
    const Step steps[] = {{13, 0, first}, {9, 0, second}, {9, 0, first}, {9, GLUT_ACTIVE_SHIFT, second}};
    for (const Step& step : steps) {
        tapKey(step.key, step.modifiers);
        ASSERT_EQ(controller.selected.size(), 1u);
        EXPECT_EQ(controller.selected.front(), step.reaches);
        EXPECT_TRUE(tintIs(*step.reaches, 1, 0, 0));
        for (int frame = 0; frame < 400 && scene.flightActive; ++frame) renderFrame();
        ASSERT_FALSE(scene.flightActive);
        // Level, and the page in the middle of the view.
        EXPECT_FLOAT_EQ(camera.pitch, 0);
        const ScreenPoint middle = screenOf(*step.reaches);
        EXPECT_NEAR(middle.x, windowWidth() / 2, 2);
        EXPECT_NEAR(middle.y, windowHeight() / 2, 2);
        const float top = static_cast<float>(screenOf(step.reaches->x, step.reaches->y + step.reaches->scale * step.reaches->shapeHeight / 2, step.reaches->z).y);
        const float bottom = static_cast<float>(screenOf(step.reaches->x, step.reaches->y - step.reaches->scale * step.reaches->shapeHeight / 2, step.reaches->z).y);
        EXPECT_NEAR((bottom - top) / windowHeight(), 0.8, 0.03) << "the page fills about 80 % of the height";
    }
    EXPECT_TRUE(tintIs(*first, first->baseColor[0], first->baseColor[1], first->baseColor[2]))
        << "the match stepped away from keeps the selection's tint";
}

}  // namespace
