/*
 * Checks the JSON form of an Arrangement: arrangementToJson writes it, and parseArrangement reads
 * it back or says what is wrong. Most tests start from sampleArrangement, change either the
 * arrangement or the parsed JSON, and compare what returns. Reading has three outcomes: accepted
 * as it is, accepted with out-of-range values corrected and named, or refused with a problem that
 * names the spot. Since a refusal is reported through ok, the tests assert ok before they look at
 * the arrangement. The random tests use fixed seeds, so a failure can be repeated.
 */
#include "state/arrangement_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <random>

#include <nlohmann/json.hpp>

#include "camera/camera.h"
#include "sample_arrangement.h"
#include "scene/world_object.h"

namespace {

using nlohmann::json;

TEST(ArrangementJsonTest, ReadsBackWhatItWrote) {
    Arrangement kept = sampleArrangement();
    // This comparison is as strict as the arrangement's operator==; the random worlds at the end
    // compare single fields instead.
    ParsedArrangement parsed = parseArrangement(arrangementToJson(kept));
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_TRUE(parsed.arrangement == kept);
}

// The file shows short numbers, yet every float comes back bit for bit.
TEST(ArrangementJsonTest, EveryFloatComesBackExactly) {
    std::mt19937 random(7);
    // place spans the world's full extent of a million either way, where neighbouring floats lie
    // far apart; small covers values near zero, where they lie close together.
    std::uniform_real_distribution<float> place(-1e6f, 1e6f), small(-3, 3);
    Arrangement kept;
    kept.camera.y = 20;
    for (int i = 0; i < 2000; ++i) {
        KeptDocument document;
        document.file = "/d/" + std::to_string(i);
        document.x = place(random);
        document.y = small(random);
        // Up to 1000 either way, a magnitude between those of x and y.
        document.z = place(random) / 1e3f;
        // Adding the minimum keeps the scale in range, since a smaller one would be corrected on
        // reading and so differ.
        document.scale = std::fabs(small(random)) + kMinDocumentScale;
        // Dividing by 3 brings the magnitude into 0 to 1, the range a colour channel may have.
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
    // The counts are written out as repetitions: one a.jpg and two d.jpg make three entries,
    // grouped by name.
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
    // Pages count from 0, so 11 is the twelfth page.
    kept.documents[1].page = 11;
    const std::string text = arrangementToJson(kept);
    json root = json::parse(text);
    EXPECT_EQ(root["documents"][1]["page"], 11);
    EXPECT_FALSE(root["documents"][0].contains("page")) << "the first page is not written";
    ParsedArrangement parsed = parseArrangement(text);
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_TRUE(parsed.arrangement == kept);
    // Takes out the key that held 11, to show that a missing page reads as 0 and is no reason to
    // refuse the file.
    root["documents"][1].erase("page");
    parsed = parseArrangement(root.dump());
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_EQ(parsed.arrangement.documents[1].page, 0);
}

// Files written before deletions were kept have no "removed"; in any order,
// a file listed twice had two documents deleted.
TEST(ArrangementJsonTest, ReadsRemovedFilesInAnyOrderAndWithoutThem) {
    json root = json::parse(arrangementToJson(sampleArrangement()));
    // Equal names need not be neighbours: the two d.jpg stand on either side of a.jpg and still
    // count as 2.
    root["removed"] = {"/d.jpg", "/a.jpg", "/d.jpg"};
    ParsedArrangement parsed = parseArrangement(root.dump());
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_EQ(parsed.arrangement.removed, (FileCounts{{"/a.jpg", 1}, {"/d.jpg", 2}}));
    // Unlike a missing documents list, which is refused, a missing removed list reads as empty.
    root.erase("removed");
    parsed = parseArrangement(root.dump());
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_TRUE(parsed.arrangement.removed.empty());
}

// File names are bytes: each comes back exactly, as a document's file, a
// deletion and a file known by its identity. A UTF-8 name stays a plain
// string; any other is readable beside its escaped form.
TEST(ArrangementJsonTest, EveryNameComesBackByteForByte) {
    struct Name {
        const char* what;
        std::string name;
        // Tells which form to expect: a plain string alone, or one accompanied by an escaped form
        // that carries the exact bytes.
        bool utf8;
    };
    // The invalid names break UTF-8 in different ways: a byte that opens a sequence nothing
    // completes, a continuation byte with no start, a slash spelt in two bytes, an encoded
    // surrogate, and the byte ff, which UTF-8 does not use. The overlong literal is split in two
    // because the e of etc would otherwise be read as another digit of the hex escape. The name
    // with 100%25 is valid and must stay untouched; decoding it as an escape would turn %25 into a
    // bare percent sign.
    const std::vector<Name> names = {
        {"ASCII", "/home/u/Dune at sunset.jpg", true},
        {"Greek, Cyrillic, Japanese", "/home/u/\u0398\u03ac\u03bb\u03b1\u03c3\u03c3\u03b1 \u041c\u043e\u0440\u0435 "
                                      "\u65e5\u672c\u306e\u6d77 2023.jpg", true},
        {"Arabic and an emoji", "/home/u/\u0628\u062d\u0631 \U0001F30A.png", true},
        {"a newline and a quote", "/home/u/two\nlines \"quoted\".png", true},
        {"a percent sign", "/home/u/100%25 done%.png", true},
        {"a Latin-1 byte", "/home/u/caf\xe9.jpg", false},
        {"a lone continuation byte", "/home/u/\x80x.jpg", false},
        {"an overlong slash", "/home/u/\xc0\xaf" "etc.jpg", false},
        {"a surrogate half", "/home/u/\xed\xa0\x80.jpg", false},
        {"a cut sequence and a percent", "/home/u/\xe6\x97 50%.jpg", false},
        {"control bytes", "/home/u/\x01\x7f\xff.jpg", false},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.what);
        Arrangement kept = sampleArrangement();
        kept.documents[1].file = n.name;
        // With a count of 2, the name has to appear twice in the written list and be added up
        // again on reading.
        kept.removed[n.name] = 2;
        // Sixteen lower-case hex digits pass as a digest; the refusal cases below show that three
        // letters or capitals do not.
        kept.identities[n.name] = {7, 8, 9, 10, "00000000000000ff"};
        std::string text = arrangementToJson(kept);
        // The last argument turns exceptions off, so a text that is not valid JSON, broken UTF-8
        // included, gives a discarded value for the next line to report.
        json root = json::parse(text, nullptr, false);
        ASSERT_FALSE(root.is_discarded()) << "the file is UTF-8 JSON whatever the names";
        const json& document = root["documents"][1];
        ASSERT_TRUE(document["file"].is_string()) << "readable by earlier versions: " << document;
        EXPECT_EQ(document.contains("fileBytes"), !n.utf8) << document;
        // For other names, file is just a readable form and the exact bytes are in fileBytes, so
        // there is nothing to compare here.
        if (n.utf8) {
            EXPECT_EQ(document["file"].get<std::string>(), n.name);
        }
        // The sample's own removed names are UTF-8, so the list of escaped names appears only on
        // account of the name under test.
        EXPECT_EQ(root.contains("removedBytes"), !n.utf8);
        ParsedArrangement parsed = parseArrangement(text);
        ASSERT_TRUE(parsed.ok) << parsed.problem;
        EXPECT_EQ(parsed.arrangement.documents[1].file, n.name);
        EXPECT_EQ(parsed.arrangement.removed, kept.removed);
        EXPECT_EQ(parsed.arrangement.identities.count(n.name), 1u);
        EXPECT_TRUE(parsed.arrangement == kept);
        // Writing what was read gives the same text, so opening and saving an unchanged world does
        // not alter its file.
        EXPECT_EQ(arrangementToJson(parsed.arrangement), text) << "written again the same";
    }
}

// Files written before renames were followed have no identities, and read as knowing none.
TEST(ArrangementJsonTest, ReadsFilesWithoutIdentities) {
    json root = json::parse(arrangementToJson(sampleArrangement()));
    // The identities are stored under the key files. Checking that it exists makes sure the erase
    // below takes something away.
    ASSERT_TRUE(root["files"].is_array());
    root.erase("files");
    ParsedArrangement parsed = parseArrangement(root.dump());
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_TRUE(parsed.arrangement.identities.empty());
}

// One broken input. spoil gets a fresh copy of the good file and either edits and dumps it, or
// ignores it and returns other text.
struct Refusal {
    const char* what;
    std::function<std::string(json&)> spoil;  // returns the text to read
    const char* said;                         // part of the problem it must name
};

std::string dumped(json& root) { return root.dump(2); }

// Refused here are files whose structure, types, paths or references are wrong, for which no
// nearby correct value exists. Numbers merely out of range are corrected instead, as a later test
// shows.
TEST(ArrangementJsonTest, RefusesWhatItCannotTrust) {
    const std::string good = arrangementToJson(sampleArrangement());
    // The sample has five documents, so index 5 is the first invalid one, and its first collection
    // has document 3 as parent. The garbage text is given its length of 11 because it contains
    // zero bytes, at which a plain C string would end. The time that is too large is the highest
    // unsigned 64-bit number, about twice what a signed one holds.
    std::vector<Refusal> cases = {
        {"truncated", [&](json&) { return good.substr(0, good.size() / 2); }, "not JSON"},
        {"empty", [](json&) { return std::string(); }, "not JSON"},
        {"garbage", [](json&) { return std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11); }, "not JSON"},
        {"a list", [](json&) { return std::string("[1, 2, 3]"); }, "not an object"},
        {"newer version", [](json& r) { r["version"] = 2; return dumped(r); }, "newer"},
        {"older version", [](json& r) { r["version"] = 0; return dumped(r); }, "version"},
        {"version as text", [](json& r) { r["version"] = "1"; return dumped(r); }, "version"},
        {"no version", [](json& r) { r.erase("version"); return dumped(r); }, "version"},
        {"infinite place", [&](json&) {
             // The number is replaced in the text, since a JSON value holding infinity would be
             // dumped as null. 1e999 is beyond a double, so the parser itself rejects it; -1e300
             // still fits one and is merely corrected in the later test. The 10 is the length of
             // the replaced text, and a sample without it would make replace throw.
             std::string text = good;
             std::size_t at = text.find("\"x\": 10.0,");
             return text.replace(at, 10, "\"x\": 1e999,");
         }, "not JSON"},
        {"colour as text", [](json& r) { r["documents"][0]["color"][1] = "red"; return dumped(r); }, "color"},
        {"page as text", [](json& r) { r["documents"][0]["page"] = "3"; return dumped(r); }, "documents[0].page"},
        {"colour of two", [](json& r) { r["documents"][0]["color"].erase(2); return dumped(r); }, "color"},
        {"relative file", [](json& r) { r["documents"][0]["file"] = "a.jpg"; return dumped(r); }, "absolute"},
        {"file as number", [](json& r) { r["documents"][0]["file"] = 7; return dumped(r); }, "file"},
        {"parent to no document", [](json& r) { r["collections"][0]["parent"] = 99; return dumped(r); }, "parent"},
        {"parent one past the last", [](json& r) { r["collections"][0]["parent"] = 5; return dumped(r); }, "parent"},
        {"child one past the last", [](json& r) { r["collections"][1]["children"][0] = 5; return dumped(r); },
         "children"},
        {"negative child", [](json& r) { r["collections"][0]["children"][0] = -1; return dumped(r); }, "children"},
        {"parent among children", [](json& r) { r["collections"][0]["children"][0] = 3; return dumped(r); },
         "parent"},
        {"child twice", [](json& r) { r["collections"][0]["children"] = {1, 1}; return dumped(r); }, "twice"},
        {"unknown layout", [](json& r) { r["collections"][0]["layout"] = "circle"; return dumped(r); }, "layout"},
        {"nine bookmarks", [](json& r) { r["bookmarks"].erase(9); return dumped(r); }, "ten"},
        {"place as text", [](json& r) { r["documents"][2]["z"] = "far"; return dumped(r); }, "documents[2].z"},
        {"switch as number", [](json& r) { r["groundLit"] = 1; return dumped(r); }, "groundLit"},
        {"no documents", [](json& r) { r.erase("documents"); return dumped(r); }, "documents"},
        {"removed not a list", [](json& r) { r["removed"] = "/a.jpg"; return dumped(r); }, "removed is not a list"},
        {"removed relative", [](json& r) { r["removed"][1] = "d.jpg"; return dumped(r); }, "removed[1] is not an absolute"},
        {"removed empty path", [](json& r) { r["removed"][0] = ""; return dumped(r); }, "removed[0] is not an absolute"},
        {"removed null", [](json& r) { r["removed"][0] = nullptr; return dumped(r); }, "removed[0] is not a path"},
        {"removed as document", [](json& r) { r["removed"][0] = r["documents"][0]; return dumped(r); },
         "removed[0] is not a path"},
        {"escape without digits", [](json& r) { r["documents"][0]["fileBytes"] = "/a%G1.jpg"; return dumped(r); },
         "documents[0].fileBytes holds a %"},
        {"escape cut short", [](json& r) { r["documents"][0]["fileBytes"] = "/a%E"; return dumped(r); },
         "fileBytes holds a %"},
        {"escaped relative", [](json& r) { r["documents"][0]["fileBytes"] = "a%E9"; return dumped(r); },
         "fileBytes is not an absolute"},
        {"escaped NUL", [](json& r) { r["documents"][0]["fileBytes"] = "/a%00b"; return dumped(r); },
         "fileBytes is not an absolute"},
        {"escaped as number", [](json& r) { r["documents"][0]["fileBytes"] = 5; return dumped(r); },
         "fileBytes is not an escaped path"},
        {"removedBytes short", [](json& r) { r["removedBytes"] = {nullptr}; return dumped(r); },
         "removedBytes is not a list as long"},
        {"removedBytes bad", [](json& r) { r["removedBytes"] = {nullptr, "x", nullptr}; return dumped(r); },
         "removedBytes[1] is not an absolute"},
        {"files not a list", [](json& r) { r["files"] = 3; return dumped(r); }, "files is not a list"},
        {"file twice", [](json& r) { r["files"].push_back(r["files"][0]); return dumped(r); }, "listed before"},
        {"negative inode", [](json& r) { r["files"][0]["inode"] = -1; return dumped(r); }, "files[0].inode"},
        {"size as text", [](json& r) { r["files"][0]["size"] = "5"; return dumped(r); }, "files[0].size"},
        {"modified past 64 bits", [](json& r) { r["files"][0]["modified"] = 18446744073709551615ull; return dumped(r); },
         "files[0].modified"},
        {"short digest", [](json& r) { r["files"][0]["digest"] = "abc"; return dumped(r); }, "files[0].digest"},
        {"upper-case digest", [](json& r) { r["files"][0]["digest"] = "0123456789ABCDEF"; return dumped(r); },
         "files[0].digest"},
        {"file of no path", [](json& r) { r["files"][0]["file"] = nullptr; return dumped(r); }, "files[0].file"},
    };
    for (Refusal& c : cases) {
        // Parsed anew for each case, so that one case's damage does not carry over into the next.
        json root = json::parse(good);
        ParsedArrangement parsed = parseArrangement(c.spoil(root));
        EXPECT_FALSE(parsed.ok) << c.what;
        // Looks for a part of the message, mostly the name of the field, so the rest of the
        // wording may change.
        EXPECT_NE(parsed.problem.find(c.said), std::string::npos) << c.what << ": " << parsed.problem;
    }
}

// A value out of its range costs only that value: it is held to the range,
// named, and everything else comes back as it was.
TEST(ArrangementJsonTest, CorrectsAValueOutOfRangeAndKeepsTheRest) {
    // One value out of range: spoil sets it in the JSON, named is the path it must be reported
    // under, and expect makes the same change to the sample.
    struct Correction {
        const char* what;
        std::function<void(json&)> spoil;
        const char* named;
        std::function<void(Arrangement&)> expect;  // the sample as it must come back
    };
    // Values go to the nearest end of their range: a yaw of -10000 becomes -720, and scales of 0
    // and -3 both become the minimum. The z of -1e300 does not fit a float, and C++ leaves such a
    // conversion undefined, so it has to be limited while still a double.
    std::vector<Correction> cases = {
        {"camera below the floor", [](json& r) { r["camera"]["y"] = -5; }, "camera.y",
         [](Arrangement& a) { a.camera.y = kCameraFloor; }},
        {"camera just below the floor", [](json& r) { r["camera"]["y"] = 1.0999; }, "camera.y",
         [](Arrangement& a) { a.camera.y = kCameraFloor; }},
        {"camera outside the box", [](json& r) { r["camera"]["x"] = 6000; }, "camera.x",
         [](Arrangement& a) { a.camera.x = kCameraBoxXZ; }},
        {"pitch past straight up", [](json& r) { r["camera"]["pitch"] = 95; }, "camera.pitch",
         [](Arrangement& a) { a.camera.pitch = 90; }},
        {"yaw past two turns", [](json& r) { r["bookmarks"][9]["yaw"] = -1e4; }, "bookmarks[9].yaw",
         [](Arrangement& a) { a.bookmarks[9].pose.yaw = -720; }},
        {"place beyond the world", [](json& r) { r["documents"][0]["x"] = 2e6; }, "documents[0].x",
         [](Arrangement& a) { a.documents[0].x = 1e6f; }},
        {"place beyond any float", [](json& r) { r["documents"][4]["z"] = -1e300; }, "documents[4].z",
         [](Arrangement& a) { a.documents[4].z = -1e6f; }},
        {"zero scale", [](json& r) { r["documents"][1]["scale"] = 0; }, "documents[1].scale",
         [](Arrangement& a) { a.documents[1].scale = kMinDocumentScale; }},
        {"negative scale", [](json& r) { r["documents"][1]["scale"] = -3; }, "documents[1].scale",
         [](Arrangement& a) { a.documents[1].scale = kMinDocumentScale; }},
        {"scale past the largest", [](json& r) { r["documents"][2]["scale"] = 3e7; }, "documents[2].scale",
         [](Arrangement& a) { a.documents[2].scale = kMaxDocumentScale; }},
        {"page before the first", [](json& r) { r["documents"][0]["page"] = -1; }, "documents[0].page",
         [](Arrangement& a) { a.documents[0].page = 0; }},
        {"colour above one and below zero", [](json& r) { r["documents"][0]["color"] = {1.5, -0.25, 0.5}; },
         "documents[0].color", [](Arrangement& a) {
             // 1.5 becomes 1, -0.25 becomes 0 and 0.5 stays. Two channels are corrected, yet the
             // colour is named once.
             a.documents[0].color[0] = 1;
             a.documents[0].color[1] = 0;
             a.documents[0].color[2] = 0.5f;
         }},
    };
    for (Correction& c : cases) {
        SCOPED_TRACE(c.what);
        json root = json::parse(arrangementToJson(sampleArrangement()));
        c.spoil(root);
        ParsedArrangement parsed = parseArrangement(root.dump(2));
        ASSERT_TRUE(parsed.ok) << parsed.problem;
        // Compares the whole list, so an extra report about an untouched value fails too.
        EXPECT_EQ(parsed.corrected, std::vector<std::string>{c.named});
        Arrangement expected = sampleArrangement();
        c.expect(expected);
        EXPECT_TRUE(parsed.arrangement == expected);
    }
}

// Every bound the world can reach is written and read back as it is, with
// nothing said to be corrected.
TEST(ArrangementJsonTest, TheWorldsBoundsComeBackExactly) {
    Arrangement kept = sampleArrangement();
    // The order is x, y, z, yaw, pitch. Both ends of the ranges count as inside, so none of these
    // values may be reported.
    kept.camera = {-kCameraBoxXZ, kCameraFloor, kCameraBoxXZ, 720, -90};
    kept.bookmarks[1] = {true, {kCameraBoxXZ, kCameraCeiling, -kCameraBoxXZ, -720, 90}};
    kept.bookmarks[2] = {true, {0, kCameraFloor, 0, 180, 89.8f}};
    kept.documents[0].x = 1e6f;
    kept.documents[0].y = -1e6f;
    kept.documents[0].z = -1e6f;
    kept.documents[0].scale = kMaxDocumentScale;
    kept.documents[1].scale = kMinDocumentScale;
    kept.documents[2].color[0] = 0;
    kept.documents[2].color[1] = 1;
    kept.documents[2].color[2] = 0;
    ParsedArrangement parsed = parseArrangement(arrangementToJson(kept));
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    // front() on an empty list would be undefined, but the macro evaluates the streamed message
    // only when the expectation fails, and then the list has an entry.
    EXPECT_TRUE(parsed.corrected.empty()) << parsed.corrected.front();
    EXPECT_TRUE(parsed.arrangement == kept);
}

// One of the world's bounds or a value anywhere between them, as a float.
float anyOf(std::mt19937& random, float low, float high) {
    // Six equally likely draws: one each for the low bound, the high bound and the value just
    // inside it, and three for a value in between, so the edges come up far more often than by a
    // plain uniform draw.
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0:
            return low;
        case 1:
            return high;
        case 2:
            // The closest float to high on the side of low: rounding in the written text would
            // push it onto the bound or away from it.
            return std::nextafter(high, low);
        default:
            return std::uniform_real_distribution<float>(low, high)(random);
    }
}

KeptPose anyPose(std::mt19937& random) {
    // Initialisers in braces are evaluated from left to right, so the draws reach the fields in
    // the same order with any compiler. Function arguments would not promise that.
    return {anyOf(random, -kCameraBoxXZ, kCameraBoxXZ), anyOf(random, kCameraFloor, kCameraCeiling),
            anyOf(random, -kCameraBoxXZ, kCameraBoxXZ), anyOf(random, -720, 720), anyOf(random, -90, 90)};
}

// Random worlds of every field, bounds included, come back field by field.
TEST(ArrangementJsonTest, RandomWorldsComeBackFieldByField) {
    // One generator serves all 60 worlds, so an added or removed draw changes the worlds after it
    // too.
    std::mt19937 random(27);
    for (int world = 0; world < 60; ++world) {
        SCOPED_TRACE("world " + std::to_string(world));
        Arrangement kept;
        kept.camera = anyPose(random);
        int documents = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < documents; ++i) {
            KeptDocument document;
            // About one document in four keeps an empty path, as if made in the world. Just nine
            // names are shared by up to 40 documents, so duplicates are common, and the quote,
            // backslash and tab must be escaped in JSON.
            if (random() % 4 != 0) document.file = "/p/" + std::to_string(random() % 9) + " \"\\\t\xc3\xa9.jpg";
            document.x = anyOf(random, -1e6f, 1e6f);
            document.y = anyOf(random, -1e6f, 1e6f);
            document.z = anyOf(random, -1e6f, 1e6f);
            document.scale = anyOf(random, kMinDocumentScale, kMaxDocumentScale);
            for (float& channel : document.color) channel = anyOf(random, 0, 1);
            kept.documents.push_back(document);
        }
        // Up to three deletions spread over five names, so a file can reach a count above 1.
        for (int i = random() % 4; i > 0; --i) kept.removed["/gone/" + std::to_string(random() % 5)] += 1;
        // The limit is drawn anew on each pass, from 0 to 3, so there are at most three
        // collections. The check on documents comes first: a collection needs a parent and another
        // document as a possible child, and with none the remainder below would divide by zero.
        for (int c = 0; documents > 1 && c < static_cast<int>(random() % 4); ++c) {
            KeptCollection collection;
            collection.parent = random() % documents;
            // Skips the parent and takes a document at most once, because the reader refuses a
            // parent among its children and a child listed twice. A collection may end up with no
            // children.
            for (int child = 0; child < documents; ++child)
                if (static_cast<std::size_t>(child) != collection.parent && random() % 3 == 0)
                    collection.children.push_back(child);
            // The order of the children is part of what is kept, so a reader or writer that sorted
            // them would fail.
            std::shuffle(collection.children.begin(), collection.children.end(), random);
            // Takes the values 0 to 2 as the layouts; one without a name in the file could not
            // come back.
            collection.layout = static_cast<KeptLayout>(random() % 3);
            kept.collections.push_back(collection);
        }
        // About half the slots stay empty, so stored and empty ones are mixed and must keep their
        // positions in the list.
        for (KeptBookmark& bookmark : kept.bookmarks)
            if (random() % 2) bookmark = {true, anyPose(random)};
        kept.skyTextured = random() % 2;
        kept.groundTextured = random() % 2;
        kept.groundLit = random() % 2;

        ParsedArrangement parsed = parseArrangement(arrangementToJson(kept));
        ASSERT_TRUE(parsed.ok) << parsed.problem;
        EXPECT_TRUE(parsed.corrected.empty()) << parsed.corrected.front();
        const Arrangement& back = parsed.arrangement;
        EXPECT_TRUE(back.camera == kept.camera);
        // Asserted, not just expected, because the loop below indexes both lists by the same i.
        ASSERT_EQ(back.documents.size(), kept.documents.size());
        for (std::size_t i = 0; i < kept.documents.size(); ++i) {
            const KeptDocument &a = back.documents[i], &b = kept.documents[i];
            EXPECT_EQ(a.file, b.file) << i;
            EXPECT_EQ(a.x, b.x) << i;
            EXPECT_EQ(a.y, b.y) << i;
            EXPECT_EQ(a.z, b.z) << i;
            EXPECT_EQ(a.scale, b.scale) << i;
            for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(a.color[channel], b.color[channel]) << i;
        }
        EXPECT_EQ(back.removed, kept.removed);
        ASSERT_EQ(back.collections.size(), kept.collections.size());
        for (std::size_t c = 0; c < kept.collections.size(); ++c) {
            // Parents and children are indices into documents, so they mean the same only because
            // the documents came back in their order.
            EXPECT_EQ(back.collections[c].parent, kept.collections[c].parent);
            EXPECT_EQ(back.collections[c].children, kept.collections[c].children);
            EXPECT_EQ(back.collections[c].layout, kept.collections[c].layout);
        }
        for (int slot = 0; slot < kKeptBookmarkCount; ++slot)
            EXPECT_TRUE(back.bookmarks[slot] == kept.bookmarks[slot]) << slot;
        EXPECT_EQ(back.skyTextured, kept.skyTextured);
        EXPECT_EQ(back.groundTextured, kept.groundTextured);
        EXPECT_EQ(back.groundLit, kept.groundLit);
    }
}

}  // namespace
