#include "state/arrangement_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include <nlohmann/json.hpp>

#include "sample_arrangement.h"

namespace {

using nlohmann::json;

TEST(ArrangementJsonTest, ReadsBackWhatItWrote) {
    Arrangement kept = sampleArrangement();
    ParsedArrangement parsed = parseArrangement(arrangementToJson(kept));
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_TRUE(parsed.arrangement == kept);
}

// The file shows short numbers, yet every float comes back bit for bit.
TEST(ArrangementJsonTest, EveryFloatComesBackExactly) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-1e6f, 1e6f), small(-3, 3);
    Arrangement kept;
    kept.camera.y = 20;
    for (int i = 0; i < 2000; ++i) {
        KeptDocument document;
        document.file = "/d/" + std::to_string(i);
        document.x = place(random);
        document.y = small(random);
        document.z = place(random) / 1e3f;
        document.scale = std::fabs(small(random)) + 1e-3f;
        document.color[0] = std::fabs(small(random)) / 3;
        kept.documents.push_back(document);
    }
    ParsedArrangement parsed = parseArrangement(arrangementToJson(kept));
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    for (std::size_t i = 0; i < kept.documents.size(); ++i)
        ASSERT_TRUE(parsed.arrangement.documents[i] == kept.documents[i]) << i;
}

TEST(ArrangementJsonTest, IsVersionedAndReadableByPeople) {
    Arrangement kept = sampleArrangement();
    std::string text = arrangementToJson(kept);
    json root = json::parse(text);
    EXPECT_EQ(root["version"], 1);
    EXPECT_EQ(root["documents"][0]["file"], "/home/u/pictures/a.jpg");
    EXPECT_TRUE(root["documents"][3]["file"].is_null()) << "a document made in the world has no file";
    EXPECT_EQ(root["collections"][0]["layout"], "spiral");
    EXPECT_TRUE(root["bookmarks"][1].is_null());
    EXPECT_EQ(root["removed"], json({"/home/u/pictures/a.jpg", "/home/u/pictures/d.jpg", "/home/u/pictures/d.jpg"}))
        << "a file once for each document deleted";
    EXPECT_NE(text.find("\"scale\": 4.5,"), std::string::npos) << "one field a line, short numbers:\n" << text;
    EXPECT_NE(text.find("0.9,"), std::string::npos) << "no float noise such as 0.899999976:\n" << text;
    EXPECT_NE(text.find("\xc3\xa9t\xc3\xa9"), std::string::npos) << "names stay as they are";
}

// The page a PDF's document shows is written only when it is not the first, so files written
// before pages were turned read as the first page, and it comes back as it went.
TEST(ArrangementJsonTest, KeepsThePageShownAndReadsFilesWithoutIt) {
    Arrangement kept = sampleArrangement();
    kept.documents[1].page = 11;
    const std::string text = arrangementToJson(kept);
    json root = json::parse(text);
    EXPECT_EQ(root["documents"][1]["page"], 11);
    EXPECT_FALSE(root["documents"][0].contains("page")) << "the first page is not written";
    ParsedArrangement parsed = parseArrangement(text);
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_TRUE(parsed.arrangement == kept);
    root["documents"][1].erase("page");
    parsed = parseArrangement(root.dump());
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_EQ(parsed.arrangement.documents[1].page, 0);
}

// Files written before deletions were kept have no "removed"; in any order,
// a file listed twice had two documents deleted.
TEST(ArrangementJsonTest, ReadsRemovedFilesInAnyOrderAndWithoutThem) {
    json root = json::parse(arrangementToJson(sampleArrangement()));
    root["removed"] = {"/d.jpg", "/a.jpg", "/d.jpg"};
    ParsedArrangement parsed = parseArrangement(root.dump());
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_EQ(parsed.arrangement.removed, (FileCounts{{"/a.jpg", 1}, {"/d.jpg", 2}}));
    root.erase("removed");
    parsed = parseArrangement(root.dump());
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_TRUE(parsed.arrangement.removed.empty());
}

struct Refusal {
    const char* what;
    std::function<std::string(json&)> spoil;  // returns the text to read
    const char* said;                         // part of the problem it must name
};

std::string dumped(json& root) { return root.dump(2); }

TEST(ArrangementJsonTest, RefusesWhatItCannotTrust) {
    const std::string good = arrangementToJson(sampleArrangement());
    std::vector<Refusal> cases = {
        {"truncated", [&](json&) { return good.substr(0, good.size() / 2); }, "not JSON"},
        {"empty", [](json&) { return std::string(); }, "not JSON"},
        {"garbage", [](json&) { return std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11); }, "not JSON"},
        {"a list", [](json&) { return std::string("[1, 2, 3]"); }, "not an object"},
        {"newer version", [](json& r) { r["version"] = 2; return dumped(r); }, "newer"},
        {"older version", [](json& r) { r["version"] = 0; return dumped(r); }, "version"},
        {"version as text", [](json& r) { r["version"] = "1"; return dumped(r); }, "version"},
        {"no version", [](json& r) { r.erase("version"); return dumped(r); }, "version"},
        {"camera below the floor", [](json& r) { r["camera"]["y"] = -5; return dumped(r); }, "camera.y"},
        {"camera outside the box", [](json& r) { r["camera"]["x"] = 6000; return dumped(r); }, "camera.x"},
        {"pitch past straight up", [](json& r) { r["camera"]["pitch"] = 95; return dumped(r); }, "pitch"},
        {"infinite place", [&](json&) {
             std::string text = good;
             std::size_t at = text.find("\"x\": 10.0,");
             return text.replace(at, 10, "\"x\": 1e999,");
         }, "not JSON"},
        {"place beyond the world", [](json& r) { r["documents"][0]["x"] = 2e6; return dumped(r); }, "documents[0].x"},
        {"zero scale", [](json& r) { r["documents"][1]["scale"] = 0; return dumped(r); }, "scale"},
        {"negative scale", [](json& r) { r["documents"][1]["scale"] = -3; return dumped(r); }, "scale"},
        {"negative page", [](json& r) { r["documents"][0]["page"] = -1; return dumped(r); }, "documents[0].page"},
        {"page as text", [](json& r) { r["documents"][0]["page"] = "3"; return dumped(r); }, "documents[0].page"},
        {"colour above one", [](json& r) { r["documents"][0]["color"][2] = 1.5; return dumped(r); }, "color"},
        {"colour of two", [](json& r) { r["documents"][0]["color"].erase(2); return dumped(r); }, "color"},
        {"relative file", [](json& r) { r["documents"][0]["file"] = "a.jpg"; return dumped(r); }, "absolute"},
        {"file as number", [](json& r) { r["documents"][0]["file"] = 7; return dumped(r); }, "file"},
        {"parent to no document", [](json& r) { r["collections"][0]["parent"] = 99; return dumped(r); }, "parent"},
        {"negative child", [](json& r) { r["collections"][0]["children"][0] = -1; return dumped(r); }, "children"},
        {"parent among children", [](json& r) { r["collections"][0]["children"][0] = 3; return dumped(r); },
         "parent"},
        {"child twice", [](json& r) { r["collections"][0]["children"] = {1, 1}; return dumped(r); }, "twice"},
        {"unknown layout", [](json& r) { r["collections"][0]["layout"] = "circle"; return dumped(r); }, "layout"},
        {"nine bookmarks", [](json& r) { r["bookmarks"].erase(9); return dumped(r); }, "ten"},
        {"switch as number", [](json& r) { r["groundLit"] = 1; return dumped(r); }, "groundLit"},
        {"no documents", [](json& r) { r.erase("documents"); return dumped(r); }, "documents"},
        {"removed not a list", [](json& r) { r["removed"] = "/a.jpg"; return dumped(r); }, "removed is not a list"},
        {"removed relative", [](json& r) { r["removed"][1] = "d.jpg"; return dumped(r); }, "removed[1] is not an absolute"},
        {"removed empty path", [](json& r) { r["removed"][0] = ""; return dumped(r); }, "removed[0] is not an absolute"},
        {"removed null", [](json& r) { r["removed"][0] = nullptr; return dumped(r); }, "removed[0] is not a path"},
        {"removed as document", [](json& r) { r["removed"][0] = r["documents"][0]; return dumped(r); },
         "removed[0] is not a path"},
    };
    for (Refusal& c : cases) {
        json root = json::parse(good);
        ParsedArrangement parsed = parseArrangement(c.spoil(root));
        EXPECT_FALSE(parsed.ok) << c.what;
        EXPECT_NE(parsed.problem.find(c.said), std::string::npos) << c.what << ": " << parsed.problem;
    }
}

}  // namespace
