// The built Debian package taken apart: what it installs, its control fields, and what the
// desktop's own checkers (desktop-file-validate, appstreamcli, man, lintian) make of its files.
#include "package_support.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <IL/il.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace package;

namespace {

// Checks the built .deb from several sides: the listing and control fields that dpkg-deb prints,
// and the files themselves once unpacked. The helpers first turn the printed output of dpkg-deb,
// dpkg-query and readelf into maps, sets and lists, and the tests compare these with what is
// expected. Tests that need real files unpack the package into a temporary folder of their own, so
// no test relies on another or on their order. The checkers run as separate commands, judged by
// exit code, by output or by both.
const int kIconSizes[] = {16, 32, 48, 64, 128, 256};
const char* const kRunFolder = "/usr/share/orrelan-world/world";

// Gives the path as installed, so callers working on an unpacked package put the extracted root in
// front. Size 16 gives /usr/share/icons/hicolor/16x16/apps/orrelan-world.png.
std::string iconPath(int size) {
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    return "/usr/share/icons/hicolor/" + name + "/apps/orrelan-world.png";
}

// One line of `dpkg-deb -c`: "-rwxr-xr-x root/root 1251 2026-12-21 02:10 ./usr/bin/orrelan-world".
struct Entry {
    std::string mode, owner, path;  // path without the leading "."
};

// Maps each installed path to its entry. When dpkg-deb fails, the map is empty and `failure` holds
// the command's report; on success `failure` is left untouched.
std::map<std::string, Entry> listPackage(std::string* failure) {
    std::map<std::string, Entry> entries;
    CommandResult listed = run({"dpkg-deb", "-c", packageFile()});
    if (listed.exitCode != 0) {
        *failure = listed.describe();
        return entries;
    }
    for (const std::string& line : lines(listed.out)) {
        std::istringstream fields(line);
        Entry entry;
        std::string size, date, time;
        // Size, date and time are read only to get past them to the path. Reading stops at white
        // space, so for a symbolic link, listed as "path -> target", just the path is kept.
        fields >> entry.mode >> entry.owner >> size >> date >> time >> entry.path;
        if (entry.path.rfind("./", 0) == 0) entry.path.erase(0, 1);
        // Directories are listed with a trailing slash: "./usr/bin/" has become "/usr/bin/" and
        // now becomes "/usr/bin". The size check keeps the root entry, "./", as "/" rather than an
        // empty string.
        if (entry.path.size() > 1 && entry.path.back() == '/') entry.path.pop_back();
        entries[entry.path] = entry;
    }
    return entries;
}

// Asked for a single field, dpkg-deb prints its value without the name, ending in a newline, which
// is why callers compare with "\n" at the end. A failed command gives an empty string, which no
// such comparison accepts.
std::string controlField(const std::string& field) {
    CommandResult shown = run({"dpkg-deb", "-f", packageFile(), field});
    return shown.exitCode == 0 ? shown.out : "";
}

// "libc6 (>= 2.35), libglu1-mesa | libglu1" -> {libc6, libglu1-mesa, libglu1}
std::set<std::string> packageNames(const std::string& depends) {
    std::set<std::string> names;
    // A name counts only at the start or after a comma or bar, so the 2.35 in "libc6 (>= 2.35)" is
    // not taken for a package. Alternatives on both sides of a bar are collected alike.
    std::regex name(R"((?:^|[,|])\s*([a-z0-9][a-z0-9+.-]+))");
    for (auto it = std::sregex_iterator(depends.begin(), depends.end(), name); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// The packages that hold a shared library of this name on this machine ("libGL.so.1" -> libgl1).
std::set<std::string> ownersOf(const std::string& library) {
    std::set<std::string> owners;
    CommandResult found = run({"dpkg-query", "-S", "*/" + library});
    for (const std::string& line : lines(found.out)) {
        // Cuts at the first colon followed by a space, because an architecture colon has none
        // after it: "libgl1:amd64: /usr/lib/x86_64-linux-gnu/libGL.so.1" leaves "libgl1:amd64".
        // Several owners stand before that colon, separated by commas.
        std::string packages = line.substr(0, line.find(": "));
        std::stringstream each(packages);
        std::string owner;
        while (std::getline(each, owner, ',')) {
            // Owners after the first begin with the space that followed the comma; without this
            // they would never equal a name from Depends.
            owner.erase(0, owner.find_first_not_of(' '));
            // Drops the architecture, "libgl1:amd64" to "libgl1", since the names taken from
            // Depends carry none.
            owners.insert(owner.substr(0, owner.find(':')));
        }
    }
    return owners;
}

// Reads the NEEDED entries of the dynamic section, such as "(NEEDED) Shared library:
// [libGL.so.1]", and keeps the name in brackets. These are the libraries the binary itself asks
// for, not those that its libraries load in turn. If readelf fails the list is empty, so callers
// must check its size.
std::vector<std::string> neededLibraries(const std::string& binary) {
    std::vector<std::string> needed;
    CommandResult dynamic = run({"readelf", "-d", binary});
    std::regex entry(R"(\(NEEDED\).*\[(.+)\])");
    std::smatch match;
    for (const std::string& line : lines(dynamic.out))
        if (std::regex_search(line, match, entry)) needed.push_back(match[1]);
    return needed;
}

}  // namespace

TEST(Package, InstallsTheLauncherProgramRunFolderMenuEntryIconsMetadataManualAndCopyright) {
    std::string failure;
    std::map<std::string, Entry> entries = listPackage(&failure);
    ASSERT_FALSE(entries.empty()) << "cannot list " << packageFile() << ": " << failure;

    // The first character is the file type, so comparing the whole string also rejects a directory
    // or symbolic link standing where a regular file is expected.
    const std::string executable = "-rwxr-xr-x", data = "-rw-r--r--";
    std::vector<std::pair<std::string, std::string>> expected = {
        {"/usr/bin/orrelan-world", executable},
        {"/usr/libexec/orrelan-world/orrelan-world", executable},
        {"/usr/libexec/orrelan-world/orrelan-page-render", executable},
        {"/usr/share/applications/orrelan-world.desktop", data},
        {"/usr/share/metainfo/orrelan-world.metainfo.xml", data},
        {"/usr/share/man/man1/orrelan-world.1.gz", data},
        {"/usr/share/doc/orrelan-world/copyright", data},
        {"/usr/share/doc/orrelan-world/changelog.gz", data},
        {std::string(kRunFolder) + "/Models/ship01.obj", data},
    };
    for (const char* image : {"posX", "negX", "posY", "negY", "posZ", "negZ", "ground", "doc2"})
        expected.push_back({std::string(kRunFolder) + "/images/" + image + ".jpg", data});
    for (int size : kIconSizes) expected.push_back({iconPath(size), data});

    for (const auto& [path, mode] : expected) {
        auto found = entries.find(path);
        // Records the gap and goes on, so one run names every missing file, and the end iterator
        // is never dereferenced below.
        if (found == entries.end()) {
            ADD_FAILURE() << "the package has no " << path;
            continue;
        }
        EXPECT_EQ(found->second.mode, mode) << path;
    }
    // The loop above looks only for expected files; this one goes over everything in the package,
    // so an unexpected file must still belong to root and lie under /usr.
    for (const auto& [path, entry] : entries) {
        EXPECT_EQ(entry.owner, "root/root") << path;
        // The slash in "/usr/" matters: a bare "/usr" prefix would also accept a sibling such as
        // "/usr2". The two folders above it, "/" and "/usr", are entries of their own and are
        // allowed by name.
        EXPECT_TRUE(path == "/" || path == "/usr" || path.rfind("/usr/", 0) == 0) << "outside /usr: " << path;
        if (entry.mode[0] == 'd') {
            EXPECT_EQ(entry.mode, "drwxr-xr-x") << path;
        }
    }
}

TEST(Package, NamesItsMaintainerSectionAndDescription) {
    EXPECT_EQ(controlField("Package"), "orrelan-world\n");
    EXPECT_EQ(controlField("Version"), std::string(ORRELAN_VERSION) + "\n");
    EXPECT_EQ(controlField("Section"), "graphics\n");
    EXPECT_EQ(controlField("Priority"), "optional\n");
    // regex_match has to cover the whole value, newline included, so exactly one "Name
    // <user@host>" passes and a list of maintainers does not.
    EXPECT_TRUE(std::regex_match(controlField("Maintainer"), std::regex(R"([^<>\n]+ <[^<>@\s]+@[^<>@\s]+>\n)")))
        << controlField("Maintainer");
    std::vector<std::string> description = lines(controlField("Description"));
    // Has to stop the test when it fails, because the next checks index the first line.
    ASSERT_GE(description.size(), 3u) << "a synopsis and a long description";
    EXPECT_FALSE(description[0].empty());
    EXPECT_LE(description[0].size(), 80u);
}

// Depends comes from dpkg-shlibdeps: every library the packaged programs load is held by a
// package that Depends names, with a version where the library's symbols ask for one.
TEST(Package, DependsOnThePackagesOfEveryLibraryTheProgramLoads) {
    ExtractedPackage extracted;
    ASSERT_FALSE(extracted.root.empty()) << extracted.failure;
    std::string depends = controlField("Depends");
    std::set<std::string> named = packageNames(depends);
    // The program, and the helper it draws PDF pages in.
    for (const char* binary : {"orrelan-world", "orrelan-page-render"}) {
        SCOPED_TRACE(binary);
        std::vector<std::string> needed = neededLibraries(extracted.root + "/usr/libexec/orrelan-world/" + binary);
        // Also guards against an empty list, with which the loop below would check nothing and the
        // test would pass.
        ASSERT_GE(needed.size(), 3u) << "readelf found too few libraries";
        for (const std::string& library : needed) {
            std::set<std::string> owners = ownersOf(library);
            ASSERT_FALSE(owners.empty()) << "no installed package holds " << library;
            // One owner named in Depends is enough, since a library may be held by more than one
            // package on the machine running the test.
            bool listed =
                std::any_of(owners.begin(), owners.end(), [&](const std::string& p) { return named.count(p); });
            EXPECT_TRUE(listed) << library << " (from " << *owners.begin() << ") is missing in Depends: " << depends;
        }
    }
    EXPECT_TRUE(std::regex_search(depends, std::regex(R"(libc6 \(>= [0-9.]+\))"))) << depends;
}

// What the program finds at run time rather than links: the fonts for names and text pages, the
// MIME database for file kinds; a CJK font and xdg-open are recommended.
TEST(Package, NamesTheFontsAndTheMimeDatabaseItNeeds) {
    ExtractedPackage extracted;
    ASSERT_FALSE(extracted.root.empty()) << extracted.failure;
    const std::set<std::string> depends = packageNames(controlField("Depends"));
    const std::set<std::string> recommends = packageNames(controlField("Recommends"));
    for (const char* needed : {"fonts-dejavu-core", "shared-mime-info"}) EXPECT_EQ(depends.count(needed), 1u) << needed;
    for (const char* wanted : {"fonts-noto-cjk", "xdg-utils"}) EXPECT_EQ(recommends.count(wanted), 1u) << wanted;
}

TEST(Package, IconsAreImagesOfTheirFolderSizeAndShowTheWorldAtSixteenPixels) {
    ExtractedPackage extracted;
    ASSERT_FALSE(extracted.root.empty()) << extracted.failure;
    ilInit();
    for (int size : kIconSizes) {
        std::string path = extracted.root + iconPath(size);
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        ASSERT_TRUE(ilLoad(IL_PNG, const_cast<ILstring>(path.c_str()))) << "not a PNG: " << path;
        // The loop below steps four bytes a pixel and reads alpha from the fourth, so the image is
        // brought to RGBA bytes first, whatever the PNG's own format.
        ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
        EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), size) << path;
        EXPECT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), size) << path;
        if (size == 16) {
            // Readable at the smallest size: opaque, with pages that stand out from sky and ground.
            const ILubyte* p = ilGetData();
            int opaque = 0, paper = 0, sky = 0, ground = 0;
            // The pointer advances in the loop header, so skipping a transparent pixel still moves
            // on to the next one. There are 256 pixels in all, of which at least 200 must be
            // opaque.
            for (int i = 0; i < size * size; ++i, p += 4) {
                if (p[3] < 250) continue;
                ++opaque;
                // The three colour tests cannot overlap. Paper needs red above 220, which would
                // put the blue of sky above 280 and the green of ground above 260, both beyond a
                // byte; sky and ground disagree on whether blue or green is greater. For example,
                // (240, 240, 230) is paper, (100, 150, 220) sky and (80, 140, 60) ground.
                if (p[0] > 220 && p[1] > 220 && p[2] > 200) ++paper;
                if (p[2] > p[0] + 60 && p[2] > p[1]) ++sky;
                if (p[1] > p[0] + 40 && p[1] > p[2]) ++ground;
            }
            EXPECT_GE(opaque, 200) << "the 16 px icon is mostly transparent";
            EXPECT_GE(paper, 20) << "no pages to be seen at 16 px";
            EXPECT_GE(sky, 20) << "no sky to be seen at 16 px";
            EXPECT_GE(ground, 20) << "no ground to be seen at 16 px";
        }
        ilDeleteImages(1, &image);
    }
    ilShutDown();
}

TEST(Package, MenuEntryPassesTheValidatorAndNamesTheLauncherAndTheIcon) {
    ASSERT_TRUE(haveTool("desktop-file-validate")) << "desktop-file-validate is missing: run scripts/setup.sh test";
    ExtractedPackage extracted;
    ASSERT_FALSE(extracted.root.empty()) << extracted.failure;
    std::string entry = extracted.root + "/usr/share/applications/orrelan-world.desktop";
    CommandResult validated = run({"desktop-file-validate", entry});
    EXPECT_EQ(validated.exitCode, 0) << validated.describe();
    // Hints and warnings can be printed with exit code 0, so silence is required as well.
    EXPECT_EQ(validated.out + validated.err, "") << "the validator has remarks";

    std::vector<std::string> keys = lines(files::readFile(entry));
    // Compares whole lines, so an Exec line with extra arguments does not pass.
    auto has = [&](const std::string& line) { return std::find(keys.begin(), keys.end(), line) != keys.end(); };
    EXPECT_TRUE(has("Exec=orrelan-world %F"));  // the files and folders chosen in a file manager
    std::string types;
    // The added semicolon lets the last type be found even when the line does not end in one, and
    // searching with the semicolon keeps a longer type name from matching. With no MimeType line
    // `types` stays empty and every search below fails.
    for (const std::string& key : keys)
        if (key.rfind("MimeType=", 0) == 0) types = key + ";";
    for (const char* type : {"image/jpeg;", "image/png;", "inode/directory;"})
        EXPECT_NE(types.find(type), std::string::npos) << type << " is not among " << types;
    EXPECT_TRUE(has("Icon=orrelan-world"));
    EXPECT_TRUE(std::filesystem::is_regular_file(extracted.root + "/usr/bin/orrelan-world"));
    for (int size : kIconSizes) EXPECT_TRUE(std::filesystem::is_regular_file(extracted.root + iconPath(size)));
}

// The one warning left is the id's form: a reverse-domain id needs a domain the project owns.
TEST(Package, SoftwareCentreMetadataValidatesWithoutErrorsAndPointsAtTheMenuEntry) {
    ASSERT_TRUE(haveTool("appstreamcli")) << "appstreamcli is missing: run scripts/setup.sh test";
    ExtractedPackage extracted;
    ASSERT_FALSE(extracted.root.empty()) << extracted.failure;
    std::string metainfo = extracted.root + "/usr/share/metainfo/orrelan-world.metainfo.xml";
    // Without --no-net the result would depend on the network, and colour codes would get in the
    // way of the line pattern below.
    CommandResult validated = run({"appstreamcli", "validate", "--no-net", "--no-color", metainfo});
    ASSERT_TRUE(validated.finished) << validated.describe();
    const std::set<std::string> acceptedWarnings = {"cid-desktopapp-is-not-rdns"};
    // Captures the severity and the tag: "W: orrelan-world:3: cid-desktopapp-is-not-rdns" gives
    // "W" and "cid-desktopapp-is-not-rdns". Lines of other severities do not match and are passed
    // over.
    std::regex issue(R"(^([EW]): [^ ]+ ([a-z0-9-]+))");
    std::smatch match;
    for (const std::string& line : lines(validated.out))
        if (std::regex_search(line, match, issue)) {
            EXPECT_TRUE(match[1] == "W" && acceptedWarnings.count(match[2])) << line;
        }
    EXPECT_FALSE(contains(validated.out, "errors:")) << validated.describe();

    std::string text = files::readFile(metainfo);
    std::smatch field;
    ASSERT_TRUE(std::regex_search(text, field, std::regex("<id>([^<]+)</id>")));
    // Ties the id to the file name: the id has to be "orrelan-world" here, so renaming one means
    // renaming the other.
    EXPECT_EQ(field[1].str() + ".metainfo.xml", std::filesystem::path(metainfo).filename().string());
    ASSERT_TRUE(std::regex_search(text, field, std::regex(R"(<launchable type="desktop-id">([^<]+)</launchable>)")));
    EXPECT_TRUE(std::filesystem::is_regular_file(extracted.root + "/usr/share/applications/" + field[1].str()))
        << "launchable " << field[1];
    EXPECT_TRUE(std::regex_search(text, std::regex("<content_rating type=\"oars-1.[01]\"")));
    EXPECT_TRUE(contains(text, "<summary>") && contains(text, "<description>"));
    for (const char* screenshot : {"world.jpg", "collection-menu.jpg"}) {
        EXPECT_TRUE(contains(text, std::string("/") + screenshot + "</image>")) << screenshot;
        // The screenshots are looked for in the project's documentation folder, not in the
        // package, which only refers to them by address.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(ORRELAN_DOCS_DIR) + "/" + screenshot)) << screenshot;
    }
}

TEST(Package, ManualPageFormatsCleanlyAndNamesEveryFileOfTheRunFolder) {
    ASSERT_TRUE(haveTool("man")) << "man is missing";
    ExtractedPackage extracted;
    ASSERT_FALSE(extracted.root.empty()) << extracted.failure;
    CommandResult shown = run({"env", "LC_ALL=C.UTF-8", "MANWIDTH=80", "man", "--warnings", "-l",
                               extracted.root + "/usr/share/man/man1/orrelan-world.1.gz"});
    ASSERT_EQ(shown.exitCode, 0) << shown.describe();
    // With --warnings, man passes formatting complaints to standard error and can still exit with
    // 0, so both are checked.
    EXPECT_EQ(shown.err, "") << "groff has remarks";
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "STARTING", "OPTIONS", "CONTROLS", "FILES",
                                "STANDARD OUTPUT", "EXIT STATUS"})
        EXPECT_TRUE(contains(shown.out, std::string("\n") + section + "\n")) << "no section " << section;
    EXPECT_TRUE(contains(shown.out, kRunFolder)) << "the run folder is not named";
    // Reflowed lines may split a name at its hyphen or slash: compare without line breaks.
    std::string flat = std::regex_replace(shown.out, std::regex("\u2010?\\s*\n\\s*"), "");
    std::string root = extracted.root + kRunFolder;
    // Walks the folder as packaged, so a file added to it later must also be named in the manual,
    // by its path within the folder, such as "images/posX.jpg".
    for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
        if (!file.is_regular_file()) continue;
        std::string relative = std::filesystem::relative(file.path(), root).string();
        EXPECT_TRUE(contains(flat, relative)) << "FILES does not name " << relative;
    }
}

TEST(Package, LauncherAnswersItsOptionsOnlyAsTheFirstArgumentAndHandsEverythingElseToTheProgram) {
    ExtractedPackage extracted;
    ASSERT_FALSE(extracted.root.empty()) << extracted.failure;
    std::string launcher = extracted.root + "/usr/bin/orrelan-world";
    std::string runFolder = extracted.root + kRunFolder;
    // The commands start in an unrelated empty folder, so the launcher cannot find the run folder
    // merely by being started in it.
    TempFolder elsewhere;

    // No display: had the launcher started the program, GLUT would have failed.
    CommandResult version = run({"env", "-u", "DISPLAY", launcher, "--version"}, elsewhere.path);
    EXPECT_EQ(version.exitCode, 0) << version.describe();
    EXPECT_EQ(version.out, std::string("orrelan-world ") + ORRELAN_VERSION + "\n");

    for (const char* option : {"--help", "-h"}) {
        CommandResult help = run({"env", "-u", "DISPLAY", launcher, option}, elsewhere.path);
        EXPECT_EQ(help.exitCode, 0) << help.describe();
        EXPECT_TRUE(contains(help.out, "Usage: orrelan-world")) << help.out;
        // The expected folder lies under the temporary root, so a launcher with /usr/share fixed
        // in it would fail here.
        EXPECT_TRUE(contains(help.out, "Run folder: " + runFolder + "\n")) << help.out;
        EXPECT_TRUE(contains(help.out, "-display")) << help.out;
    }
    EXPECT_TRUE(std::filesystem::is_directory(runFolder + "/images"));

    // Anything else reaches GLUT, which reports the display it cannot open: after the first
    // argument, or after --, the launcher's options are GLUT's arguments.
    struct HandedOn {
        std::vector<std::string> arguments;
        std::string display;  // the name GLUT reports
    };
    // The display names do not exist, so GLUT's error quotes the very argument it received. In the
    // second case "--help" is the value of -display, in the third it follows other arguments, and
    // in the last "--" has ended the launcher's own options.
    const HandedOn handedOn[] = {
        {{"-display", ":no-such-display"}, ":no-such-display"},
        {{"-display", "--help"}, "--help"},
        {{"-display", ":no-such-display", "--help"}, ":no-such-display"},
        {{"--", "-display", "--version"}, "--version"},
    };
    for (const HandedOn& c : handedOn) {
        std::vector<std::string> argv = {launcher};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        CommandResult glut = run(argv, elsewhere.path);
        EXPECT_EQ(glut.exitCode, 1) << glut.describe();
        EXPECT_TRUE(contains(glut.err, "'" + c.display + "'")) << glut.describe();
        EXPECT_FALSE(contains(glut.out, "Usage:") || contains(glut.out, "orrelan-world 1")) << glut.describe();
    }

    // An unknown long option is refused, and nothing is started.
    CommandResult unknown = run({launcher, "--frobnicate", "-display", ":no-such-display"}, elsewhere.path);
    EXPECT_EQ(unknown.exitCode, 2) << unknown.describe();
    EXPECT_TRUE(contains(unknown.err, "unknown option --frobnicate")) << unknown.describe();
    EXPECT_FALSE(contains(unknown.err, ":no-such-display")) << "GLUT was started: " << unknown.describe();
}

TEST(Package, LintianFindsNoErrorsAndNoWarnings) {
    ASSERT_TRUE(haveTool("lintian")) << "lintian is missing: run scripts/setup.sh test";
    std::vector<std::string> argv = {"lintian", "--fail-on", "error,warning"};
    // Lintian objects to running as root, which is common in containers, unless told to allow it.
    if (geteuid() == 0) argv.push_back("--allow-root");
    argv.push_back(packageFile());
    // Allows twice the default deadline of 120 seconds.
    CommandResult checked = run(argv, "", std::chrono::seconds(240));
    EXPECT_EQ(checked.exitCode, 0) << checked.describe();
    // Repeats the verdict line by line, so each error or warning shows up as a failure of its own.
    for (const std::string& line : lines(checked.out))
        EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
}
