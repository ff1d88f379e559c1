// Bad data at start, in process: each of the nine files of the run folder in turn missing, empty,
// cut in half or replaced by a file of another type; a directory or a FIFO in place of the ground,
// the document image and the model. The start-up loads run as the second frame runs them; each
// failure is reported as the loader reports it and the rest of the world is whole.
#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "assets/loading_pass.h"
#include "assets/texture_loader.h"
#include "camera/camera.h"
#include "gl_test.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

enum class Fault { Missing, Empty, Truncated, OtherType, Directory, Fifo };

struct BadFile {
    const char* path;
    Fault fault;
};

const char* const kImages[] = {"images/posX.jpg", "images/negX.jpg", "images/posY.jpg", "images/negY.jpg",
                               "images/posZ.jpg", "images/negZ.jpg", "images/ground.jpg", "images/doc2.jpg"};
const char* const kModel = "Models/ship01.obj";

std::string faultName(Fault fault) {
    switch (fault) {
        case Fault::Missing: return "Missing";
        case Fault::Empty: return "Empty";
        case Fault::Truncated: return "Truncated";
        case Fault::OtherType: return "OtherType";
        case Fault::Directory: return "Directory";
        case Fault::Fifo: return "Fifo";
    }
    return "?";
}

void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.path << " " << faultName(bad.fault); }

std::string caseName(const ::testing::TestParamInfo<BadFile>& info) {
    std::string name = fs::path(info.param.path).stem().string() + "_" + faultName(info.param.fault);
    return name;
}

std::vector<BadFile> allCases() {
    std::vector<BadFile> cases;
    for (Fault fault : {Fault::Missing, Fault::Empty, Fault::Truncated, Fault::OtherType}) {
        for (const char* image : kImages) cases.push_back({image, fault});
        cases.push_back({kModel, fault});
    }
    // Not a regular file: one image read once, the one read a hundred times, and the model.
    for (Fault fault : {Fault::Directory, Fault::Fifo})
        for (const char* path : {"images/ground.jpg", "images/doc2.jpg", kModel}) cases.push_back({path, fault});
    return cases;
}

// An 8x8 PNG: a real image, of another type than the file name says.
std::string pngBytes(const fs::path& scratch) {
    ilInit();  // the scene does it too, but only once it is made
    std::vector<ILubyte> pixels(8 * 8 * 3, 200);
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(8, 8, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, pixels.data());
    ilEnable(IL_FILE_OVERWRITE);
    std::string path = (scratch / "other.png").string();
    ilSave(IL_PNG, const_cast<char*>(path.c_str()));
    ilDeleteImages(1, &image);
    std::string bytes = files::readFile(path);
    fs::remove(path);
    return bytes;
}

void breakFile(const fs::path& folder, const BadFile& bad) {
    fs::path file = folder / bad.path;
    std::string bytes = files::readFile(file);
    switch (bad.fault) {
        case Fault::Missing:
            fs::remove(file);
            break;
        case Fault::Empty:
            files::writeFile(file, "");
            break;
        case Fault::Truncated:
            files::writeFile(file, bytes.substr(0, bytes.size() / 2));
            break;
        case Fault::OtherType:
            // An image where the model belongs; a PNG where a JPEG does.
            files::writeFile(file, bad.path == std::string(kModel) ? files::readFile(folder / "images/ground.jpg") : pngBytes(folder));
            break;
        case Fault::Directory:
            fs::remove(file);
            fs::create_directory(file);
            break;
        case Fault::Fifo:
            // Without a writer, an ordinary open of it never returns.
            fs::remove(file);
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << file;
            break;
    }
}

// The loader's report: the path quoted, the path alone, then its error lines (DevIL's and its own).
const std::regex& devilLines() {
    static const std::regex lines(
        "(--(Invalid Enum!|Unsupported Format!|Invalid Value passed!|Invalid file header!|Could not open file!|"
        "Invalid extension!|JPEG library error!|Uncategorized error|File could not be read!|File is empty!|"
        "File is too large!|File is damaged!|File is a kind that cannot be shown!)\n)+");
    return lines;
}

// Splits `output` into the reports for `path`; false when anything else is in it.
::testing::AssertionResult onlyReportsFor(const std::string& output, const std::string& path, int expected,
                                          bool unopened) {
    const std::string head = "LoadTexture: Error Loading file \"" + path + "\"!\n" + path + "\n";
    std::vector<std::string> reports;
    size_t at = 0;
    while (at < output.size()) {
        if (output.compare(at, head.size(), head) != 0)
            return ::testing::AssertionFailure() << "unexpected output at byte " << at << ": \""
                                                 << output.substr(at, 200) << "\"";
        size_t next = output.find("LoadTexture:", at + head.size());
        if (next == std::string::npos) next = output.size();
        std::string lines = output.substr(at + head.size(), next - at - head.size());
        if (!std::regex_match(lines, devilLines()))
            return ::testing::AssertionFailure() << "not DevIL's error lines: \"" << lines << "\"";
        if (unopened && lines != "--Could not open file!\n")
            return ::testing::AssertionFailure() << "a file that cannot be opened reported as \"" << lines << "\"";
        reports.push_back(lines);
        at = next;
    }
    if (static_cast<int>(reports.size()) != expected)
        return ::testing::AssertionFailure() << reports.size() << " reports for " << path << ", not " << expected;
    return ::testing::AssertionSuccess();
}

size_t intactTriangles = 0;  // of the generated model, counted once
size_t intactVertices = 0;

struct BadData : GlTest, ::testing::WithParamInterface<BadFile> {
    Camera camera;
    fs::path root;
    fs::path folder;
    std::string saved;

    void SetUp() override {
        GlTest::SetUp();
        camera.fieldOfView = 45;
        char pattern[] = "/tmp/orrelan-bad-data-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        root = pattern;
        folder = root / "world";
        fs::copy(ORRELAN_WORLD_DATA, folder, fs::copy_options::recursive);
        saved = fs::current_path().string();
        if (intactTriangles == 0) {
            ASSERT_EQ(chdir(folder.c_str()), 0);
            WorldObject model;
            model.initModel(0, 0, 0, &camera);
            intactTriangles = model.triangles.size();
            intactVertices = model.vertices.size();
            ASSERT_GT(intactTriangles, 0u);
        }
        breakFile(folder, GetParam());
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }

    void TearDown() override {
        EXPECT_EQ(chdir(saved.c_str()), 0);
        fs::remove_all(root);
    }
};

}  // namespace

TEST_P(BadData, IsReportedAndTheRestOfTheWorldStarts) {
    const BadFile bad = GetParam();
    const bool model = bad.path == std::string(kModel);
    const bool documents = bad.path == std::string("images/doc2.jpg");
    Scene scene(&camera);

    testing::internal::CaptureStdout();
    loadSkyTextures(scene);
    runLoadingPass(scene);
    std::string output = testing::internal::GetCapturedStdout();

    const bool unopened = bad.fault == Fault::Missing || bad.fault == Fault::Directory || bad.fault == Fault::Fifo;
    if (model) {
        EXPECT_EQ(output, unopened ? "Error opening file \"Models/ship01.obj\"\n" : "");
    } else {
        EXPECT_TRUE(onlyReportsFor(output, bad.path, documents ? 100 : 1, unopened));
    }

    ASSERT_EQ(scene.objects.size(), 101u);
    const WorldObject& ship = *scene.objects.front();
    EXPECT_EQ(ship.kind, ObjectKind::Model);
    if (!model)
        EXPECT_EQ(ship.triangles.size(), intactTriangles);
    else if (bad.fault == Fault::Truncated)
        EXPECT_TRUE(ship.triangles.size() < intactTriangles && ship.vertices.size() > 0 &&
                    ship.vertices.size() <= intactVertices)
            << "half a file, part of the model: " << ship.vertices.size() << " of " << intactVertices
            << " vertices, " << ship.triangles.size() << " of " << intactTriangles << " triangles";
    else
        EXPECT_LE(ship.triangles.size(), bad.fault == Fault::OtherType ? intactTriangles : 0u);
    EXPECT_TRUE(glIsList(ship.modelList));

    for (size_t i = 1; i < scene.objects.size(); ++i) {
        const WorldObject& document = *scene.objects[i];
        ASSERT_EQ(document.kind, ObjectKind::Document);
        if (documents)
            ASSERT_EQ(document.texture, kTextureLoadFailed) << "document " << i - 1;
        else
            ASSERT_TRUE(glIsTexture(document.texture)) << "document " << i - 1;
    }

    const std::pair<const char*, GLuint> sky[] = {
        {"images/posX.jpg", scene.skyPosX}, {"images/negX.jpg", scene.skyNegX}, {"images/posY.jpg", scene.skyPosY},
        {"images/negY.jpg", scene.skyNegY}, {"images/posZ.jpg", scene.skyPosZ}, {"images/negZ.jpg", scene.skyNegZ},
        {"images/ground.jpg", scene.groundTexture}};
    for (const auto& [path, texture] : sky) {
        if (path == std::string(bad.path))
            EXPECT_EQ(texture, kTextureLoadFailed) << path;
        else
            EXPECT_TRUE(glIsTexture(texture)) << path << " is not a texture";
        if (texture != kTextureLoadFailed) glDeleteTextures(1, &texture);  // the scene keeps them for good
    }
}

INSTANTIATE_TEST_SUITE_P(RunFolderFaults, BadData, ::testing::ValuesIn(allCases()), caseName);
