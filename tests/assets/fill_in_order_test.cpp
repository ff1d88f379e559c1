// The fill-in's order of work: overviews wanted nearest to the camera first, and failure reports
// written in file order however the files finish; the progress line's figures grouped by thousands.
#include "assets/fill_in.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FillInOrder, NearestToTheEyeComesFirstAndEqualDistancesKeepFileOrder) {
    const std::vector<Point3> places = {{0, 0, -30}, {0, 0, -10}, {10, 0, 0}, {0, 0, 10}, {0, 20, 0}, {-30, 0, 0}};
    // From the origin: 10 away are files 1, 2 and 3 (in file order), then 20, then the two at 30.
    EXPECT_EQ(nearestFirst(places, {0, 0, 0}), (std::vector<std::size_t>{1, 2, 3, 4, 0, 5}));
    // From far along -x, the file there first and the one beyond the others last.
    EXPECT_EQ(nearestFirst(places, {-100, 0, 0}), (std::vector<std::size_t>{5, 1, 3, 4, 0, 2}));
    EXPECT_TRUE(nearestFirst({}, {0, 0, 0}).empty());
}

struct Arrival {
    std::size_t file;
    std::string report;
    std::vector<std::string> due;  // what the frontier writes when it arrives
};

TEST(FillInOrder, ReportsAreWrittenInFileOrderAsTheFrontierPassesThem) {
    // Five files arriving nearest first; files 1, 3 and 4 failed.
    const std::vector<Arrival> arrivals = {
        {2, "", {}},
        {3, "three\n", {}},
        {0, "", {}},          // the frontier moves to file 1, which has not come
        {4, "four\n", {}},
        {1, "one\n", {"one\n", "three\n", "four\n"}},  // now all of them, in file order
    };
    ReportFrontier frontier;
    frontier.reset(5);
    for (const Arrival& arrival : arrivals) {
        SCOPED_TRACE("file " + std::to_string(arrival.file));
        EXPECT_FALSE(frontier.passedAll());
        EXPECT_EQ(frontier.arrive(arrival.file, arrival.report), arrival.due);
    }
    EXPECT_TRUE(frontier.passedAll());
    // A file arriving twice, or one not in the list, writes nothing again.
    EXPECT_TRUE(frontier.arrive(1, "one\n").empty());
    EXPECT_TRUE(frontier.arrive(9, "nine\n").empty());
}

TEST(FillInOrder, TheProgressLineGroupsItsDigits) {
    const struct {
        std::size_t loaded, total;
        const char* text;
    } cases[] = {
        {0, 7, "Loading 0 of 7"},
        {312, 1000, "Loading 312 of 1,000"},
        {999, 1000, "Loading 999 of 1,000"},
        {12345, 1234567, "Loading 12,345 of 1,234,567"},
        {100000, 100000, "Loading 100,000 of 100,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(loadingProgressText(c.loaded, c.total), c.text);
}

}  // namespace
