// Selecting the start-up documents with a click or a rubber band, and what the selection then
// takes: Ctrl + drag, [ and ], Delete, and the space bar's flight.
#include "world_scenario.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// Which of the first five documents show the selection's red.
std::string redDocuments(const WorldScenario& world, const Image& screen) {
    std::string text;
    for (int i = 0; i < 5; ++i)
        if (showsSelected(screen, world.startDocumentBox(i))) text += std::to_string(i) + " ";
    return text.empty() ? "none" : text;
}

// Pixels of `region` not drawn in `after` as in `before` times (r, g, b) per channel: the page's
// image under another colour.
int offTint(const Image& before, const Image& after, Rect region, float r, float g, float b) {
    auto near = [](int shown, float expected) { return std::abs(shown - expected) <= 3; };
    return findBlobWhere(after.clip(region), [&](int x, int y) {
               Rgb was = before.at(x, y), now = after.at(x, y);
               return !(near(now.r, was.r * r) && near(now.g, was.g * g) && near(now.b, was.b * b));
           }).count;
}

}  // namespace

using Selection = WorldScenario;

TEST_F(Selection, AClickAndARubberBandSelectInRedAndAClickOnEmptyGroundDeselects) {
    ASSERT_TRUE(startWorld());
    Image plain = shown;
    ScreenPoint first = startDocumentAt(0);
    input.click(first.x, first.y);
    parkPointer();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return redDocuments(*this, screen) == "0 "; }))
        << "red documents: " << redDocuments(*this, shown);
    // Its image is drawn in the mean of its grey 0.9 and red (0.95, 0.45, 0.45) instead of 0.9.
    Rect page = startDocumentBox(0);
    Rect inner{page.x + page.width / 4, page.y + page.height / 4, page.width / 2, page.height / 2};
    EXPECT_LT(offTint(plain, shown, inner, 0.95f / 0.9f, 0.5f, 0.5f) * 50, inner.width * inner.height)
        << "the page is not tinted (0.95, 0.45, 0.45)";

    // From below the ship to beyond document 3: documents 1 to 3, and the old selection goes.
    input.drag(startDocumentBox(1).x - 20, 510, startDocumentBox(3).x + startDocumentBox(3).width + 20, 660);
    parkPointer();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return redDocuments(*this, screen) == "1 2 3 "; }))
        << "red documents: " << redDocuments(*this, shown);

    input.click(200, 700);
    parkPointer();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return redBlob(screen, wholeScreen()).count == 0; }))
        << "still red: " << redBlob(shown, wholeScreen()).describe();
}

TEST_F(Selection, DeleteRemovesTheSelectedDocumentsAndTheObjectCountFalls) {
    ASSERT_TRUE(startWorld());
    input.drag(startDocumentBox(0).x - 20, 510, startDocumentBox(2).x + startDocumentBox(2).width + 10, 660);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return redDocuments(*this, screen) == "0 1 2 "; }))
        << "red documents: " << redDocuments(*this, shown);

    input.tapKey(XK_Delete);
    EXPECT_TRUE(waitForObjectCount(98)) << seen();
    EXPECT_EQ(redBlob(shown, wholeScreen()).count, 0) << "the deleted documents are still drawn";
}

// Ctrl+Z brings a deleted page back where it stood, as it was drawn before it was selected, and
// Ctrl+Y takes it away again; message line 6 says which.
TEST_F(Selection, CtrlZUndoesADeletionAndThePageStandsAtItsPlaceAgain) {
    ASSERT_TRUE(startWorld());
    const Image plain = shown;
    const Rect page = startDocumentBox(0);
    ScreenPoint at = startDocumentAt(0);
    input.click(at.x, at.y);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsSelected(screen, page); }));

    input.tapKey(XK_Delete);
    ASSERT_TRUE(waitForObjectCount(100)) << seen();
    const int pageArea = page.width * page.height;
    EXPECT_GT(changes(plain, shown, page).count * 10, pageArea) << "the page is still drawn";

    input.tapKey(XK_z, {XK_Control_L});
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return readObjectCount(screen) == 101 && changes(plain, screen, page).count * 50 < pageArea &&
               showsMessageLine(screen, 6, "Undone: Delete 1 document");
    })) << seen() << "; changed on the page: " << changes(plain, shown, page).describe();

    input.tapKey(XK_y, {XK_Control_L});
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return readObjectCount(screen) == 100 && showsMessageLine(screen, 6, "Redone: Delete 1 document");
    })) << seen();
}

TEST_F(Selection, CtrlDragMovesTheSelectedDocumentInItsHorizontalPlane) {
    ASSERT_TRUE(startWorld());
    ScreenPoint from = startDocumentAt(1);
    input.click(from.x, from.y);
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsSelected(screen, startDocumentBox(1)); }));

    // The page follows the pointer over the ground at its own height, so it ends about under the
    // pointer (the program finds the ground point under the pointer only approximately, more so
    // away from the middle). Held until it has come to rest there, since ticks move it.
    Image before = shown;
    Rect home = startDocumentBox(1);
    int toX = from.x - 250, toY = from.y + 40;
    float side = kDocumentSize * pixelsPerUnit(CameraPose{}, startDocument(1), screenHeight());
    auto movedPage = [&](const Image& screen) {
        return changes(before, screen, {0, 0, screen.width, screen.height - 80}, home);
    };
    input.pressKey(XK_Control_L);
    input.press(LeftButton);
    for (int step = 1; step <= 10; ++step) input.moveTo(from.x + (toX - from.x) * step / 10, from.y + (toY - from.y) * step / 10);
    Blob last;
    bool arrived = waitUntilShown([&](const Image& screen) {
        Blob now = movedPage(screen);
        bool resting = now.count > side * side / 2 && std::abs(now.x - last.x) < 1 && std::abs(now.y - last.y) < 1;
        last = now;
        return resting && std::abs(now.x - toX) < 25 && std::abs(now.y - toY) < 25;
    });
    input.release(LeftButton);
    input.releaseKey(XK_Control_L);
    EXPECT_TRUE(arrived) << "the page did not follow the pointer to (" << toX << "," << toY
                         << "): " << movedPage(shown).describe();

    // Let go, it shows the selection's red again where it was left, and nothing is left at home.
    parkPointer();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        Blob red = redBlob(screen, wholeScreen());
        return red.count > side * side / 2 && std::abs(red.x - last.x) < 10 && std::abs(red.y - last.y) < 10 &&
               showsUnselected(screen, home);
    })) << "red " << redBlob(shown, wholeScreen()).describe() << ", the page was left at " << last.describe();
}

TEST_F(Selection, HoldingCloseBracketGrowsAndOpenBracketShrinksTheSelection) {
    ASSERT_TRUE(startWorld());
    ScreenPoint page = startDocumentAt(0);
    input.click(page.x, page.y);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsSelected(screen, startDocumentBox(0)); }));
    int start = redBlob(shown, wholeScreen()).count;

    input.pressKey(XK_bracketright);
    bool grew = waitUntilShown([&](const Image& screen) { return redBlob(screen, wholeScreen()).count > 3 * start; });
    input.releaseKey(XK_bracketright);
    EXPECT_TRUE(grew) << "from " << start << " red pixels to " << redBlob(shown, wholeScreen()).describe();

    input.pressKey(XK_bracketleft);
    bool shrank = waitUntilShown([&](const Image& screen) { return redBlob(screen, wholeScreen()).count * 10 < start; });
    input.releaseKey(XK_bracketleft);
    EXPECT_TRUE(shrank) << "from " << start << " red pixels to " << redBlob(shown, wholeScreen()).describe();
}

TEST_F(Selection, SpaceFliesToTheOneSelectedDocument) {
    ASSERT_TRUE(startWorld());
    ScreenPoint page = startDocumentAt(2);
    input.click(page.x, page.y);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsSelected(screen, startDocumentBox(2)); }));
    Rect centre{screenWidth() / 2 - 60, screenHeight() / 2 - 60, 121, 121};
    ASSERT_FALSE(showsSelected(shown, centre));

    // The flight ends level in front of the page, which then fills the middle of the view.
    input.tapKey(XK_space);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return showsSelected(screen, centre) && redBlob(screen, wholeScreen()).count > 25000;
    })) << "red " << redBlob(shown, wholeScreen()).describe();
}
