// Renamed, moved and copied files keep their kept documents: identities taken from real files,
// matched when a kept file has gone, and the arrangement restored onto a world of the files now
// there.
#include "state/file_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "camera/camera.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "state/arrangement_capture.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

WorldObject* document(const std::string& file, float x) {
    WorldObject* object = new WorldObject();
    object->kind = ObjectKind::Document;
    object->facesCamera = true;
    object->sourcePath = file;
    object->x = object->targetX = x;
    object->y = object->targetY = 10;
    return object;
}

WorldObject* madeInWorld(float x, float, float) { return document("", x); }

// Two folders of the world, and the state's files as they would be opened.
struct Folders {
    std::string root, one, two;
    Folders() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-identity-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = fs::canonical(pattern).string();
        one = root + "/one";
        two = root + "/two";
        fs::create_directories(one);
        fs::create_directories(two);
    }
    ~Folders() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Both folders' files, each folder in name order: the world's files.
    std::vector<std::string> files() const {
        std::vector<std::string> found;
        for (const std::string& folder : {one, two}) {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
            std::sort(names.begin(), names.end());
            found.insert(found.end(), names.begin(), names.end());
        }
        return found;
    }
};

// A world opened from these files, each at its default place, then restored as the program does.
struct World {
    Camera camera;
    Scene scene{&camera};
    std::vector<Collection*> collections;
    FileIdentities identities;
    FileCounts begunWith;
    std::size_t renamed = 0;
    RestoreReport report;

    explicit World(const std::vector<std::string>& files) {
        for (std::size_t i = 0; i < files.size(); ++i) scene.objects.push_back(document(files[i], 100.0f + 10 * i));
    }
    ~World() {
        for (Collection* collection : collections) delete collection;
    }
    void restore(Arrangement kept, const std::vector<std::string>& files) {
        identities = identifyFiles(files, kept.identities);
        renamed = followRenames(kept, files, identities);
        report = restoreArrangement(kept, scene, camera, madeInWorld);
        collections = report.collections;
        begunWith = filesBegunWith(scene, kept.removed);
        for (const auto& [file, identity] : kept.identities) identities.emplace(file, identity);
    }
    Arrangement capture() const {
        Arrangement kept = captureArrangement(scene, camera, begunWith);
        kept.identities = identitiesNamed(kept, identities);
        return kept;
    }
    WorldObject* withFile(const std::string& file) const {
        for (WorldObject* object : scene.objects)
            if (object->sourcePath == file) return object;
        return nullptr;
    }
};

// Pictures large enough that only their ends are hashed, each different.
std::string content(char seed, std::size_t size = 200 * 1024) {
    std::string bytes(size, seed);
    bytes[size / 2] = 'm';
    return bytes;
}

// A first world of the files: each document moved to its own place, coloured, scaled; the first
// a collection's parent, `deleted` deleted. What it kept.
Arrangement keptWorld(const std::vector<std::string>& files, const std::string& deleted = "") {
    World first(files);
    first.restore(Arrangement{}, files);
    float place = -50;
    for (WorldObject* object : first.scene.objects) {
        object->x = object->targetX = place;
        object->z = object->targetZ = place / 2;
        object->scale = 4 + place / 100;
        object->setBaseColor(0.5f, 0.6f, 0.7f);
        place += 7;
    }
    Collection* collection = new Collection(first.scene.objects[0]);
    first.collections.push_back(collection);
    first.scene.registerCollection(collection);
    if (first.scene.objects.size() > 1) collection->addChildren({first.scene.objects[1]});
    if (!deleted.empty()) first.scene.deleteObjects({first.withFile(deleted)});
    return first.capture();
}

const KeptDocument* keptOf(const Arrangement& kept, const std::string& file) {
    for (const KeptDocument& document : kept.documents)
        if (document.file == file) return &document;
    return nullptr;
}

// The new file stands where the old one was kept, in its collection, at its scale and colour.
void expectTakesThePlaceOf(const World& world, const Arrangement& kept, const std::string& now,
                           const std::string& was) {
    const KeptDocument* old = keptOf(kept, was);
    WorldObject* object = world.withFile(now);
    ASSERT_NE(old, nullptr) << was;
    ASSERT_NE(object, nullptr) << now;
    EXPECT_EQ(object->x, old->x) << now << " in the place of " << was;
    EXPECT_EQ(object->z, old->z) << now;
    EXPECT_EQ(object->scale, old->scale) << now;
    EXPECT_EQ(object->baseColor[2], old->color[2]) << now;
}

TEST(FileIdentityTest, DigestsTheEndsAndTheSize) {
    Folders folders;
    std::string small = folders.one + "/small", large = folders.one + "/large", middle = folders.one + "/middle";
    files::writeFile(small, "abc");
    files::writeFile(large, content('a'));
    std::string changedInTheMiddle = content('a');
    changedInTheMiddle[100 * 1024] = 'z';
    files::writeFile(middle, changedInTheMiddle);
    EXPECT_EQ(contentDigest(small, 3).size(), 16u);
    EXPECT_NE(contentDigest(small, 3), contentDigest(small + "-missing", 3));
    EXPECT_EQ(contentDigest(large, 200 * 1024), contentDigest(middle, 200 * 1024))
        << "only the first and last 64 KiB are read";
    files::writeFile(middle, content('a') + "x");
    EXPECT_NE(contentDigest(large, 200 * 1024), contentDigest(middle, 200 * 1024 + 1));
    EXPECT_EQ(contentDigest(folders.one, 0), "") << "a folder is not a file";

    KeptIdentity identity;
    ASSERT_TRUE(examineFile(large, identity));
    EXPECT_EQ(identity.size, 200u * 1024);
    FileIdentities first = identifyFiles({large}, {});
    ASSERT_EQ(first.count(large), 1u);
    // A digest kept for the same inode, size and time is taken as it is, without reading the file.
    FileIdentities kept = first;
    kept[large].digest = "00000000000000aa";
    EXPECT_EQ(identifyFiles({large}, kept)[large].digest, "00000000000000aa");
    kept[large].modified += 1;
    EXPECT_EQ(identifyFiles({large}, kept)[large].digest, first[large].digest) << "changed since: read again";
}

struct Rename {
    const char* what;
    std::vector<std::string> before;                          // the files of the first world
    std::function<void(const Folders&)> change;               // between the runs
    std::vector<std::pair<std::string, std::string>> follows;  // now -> was
    std::size_t renamed;
    std::size_t gone;
    std::size_t added;
};

TEST(FileIdentityTest, RenamedMovedAndCopiedFilesKeepTheirPlaces) {
    auto mv = [](const std::string& from, const std::string& to) { fs::rename(from, to); };
    const std::vector<Rename> cases = {
        {"renamed", {"one/Dune.jpg", "one/b.jpg"},
         [&](const Folders& f) { mv(f.one + "/Dune.jpg", f.one + "/Dune at sunset.jpg"); },
         {{"one/Dune at sunset.jpg", "one/Dune.jpg"}, {"one/b.jpg", "one/b.jpg"}}, 1, 0, 0},
        {"moved to the other folder", {"one/a.jpg", "one/b.jpg"},
         [&](const Folders& f) { mv(f.one + "/a.jpg", f.two + "/a.jpg"); },
         {{"two/a.jpg", "one/a.jpg"}, {"one/b.jpg", "one/b.jpg"}}, 1, 0, 0},
        {"copied, then deleted", {"one/a.jpg", "one/b.jpg"},
         [&](const Folders& f) {
             fs::copy_file(f.one + "/a.jpg", f.two + "/copy of a.jpg");
             fs::remove(f.one + "/a.jpg");
         },
         {{"two/copy of a.jpg", "one/a.jpg"}, {"one/b.jpg", "one/b.jpg"}}, 1, 0, 0},
        {"two identical files copied, then deleted", {"one/x1.jpg", "one/x2.jpg"},
         [&](const Folders& f) {
             fs::copy_file(f.one + "/x1.jpg", f.two + "/y1.jpg");
             fs::copy_file(f.one + "/x2.jpg", f.two + "/y2.jpg");
             fs::remove(f.one + "/x1.jpg");
             fs::remove(f.one + "/x2.jpg");
         },
         {{"two/y1.jpg", "one/x1.jpg"}, {"two/y2.jpg", "one/x2.jpg"}}, 2, 0, 0},
        {"replaced by a different file of the same name", {"one/a.jpg", "one/b.jpg"},
         [&](const Folders& f) {
             mv(f.one + "/a.jpg", f.one + "/a-old.jpg");
             files::writeFile(f.one + "/a.jpg", content('q'));
         },
         {{"one/a.jpg", "one/a.jpg"}, {"one/b.jpg", "one/b.jpg"}}, 0, 0, 1},
        {"gone, and a new file of another size", {"one/a.jpg", "one/b.jpg"},
         [&](const Folders& f) {
             fs::remove(f.one + "/a.jpg");
             files::writeFile(f.one + "/c.jpg", content('c', 1000));
         },
         {{"one/b.jpg", "one/b.jpg"}}, 0, 1, 1},
        {"the same size, another content", {"one/a.jpg", "one/b.jpg"},
         [&](const Folders& f) {
             fs::remove(f.one + "/a.jpg");
             files::writeFile(f.one + "/c.jpg", content('c'));
         },
         {{"one/b.jpg", "one/b.jpg"}}, 0, 1, 1},
    };
    for (const Rename& c : cases) {
        SCOPED_TRACE(c.what);
        Folders folders;
        // Each file's bytes from its first letter: x1.jpg and x2.jpg are alike.
        for (const std::string& name : c.before) files::writeFile(folders.root + "/" + name, content(name[4]));
        Arrangement kept = keptWorld(folders.files());
        c.change(folders);
        World world(folders.files());
        world.restore(kept, folders.files());
        EXPECT_EQ(world.renamed, c.renamed);
        EXPECT_EQ(world.report.gone, c.gone);
        EXPECT_EQ(world.report.added, c.added);
        for (const auto& [now, was] : c.follows)
            expectTakesThePlaceOf(world, kept, folders.root + "/" + now, folders.root + "/" + was);
        if (c.renamed > 0 && world.collections.size() == 1) {
            EXPECT_EQ(world.collections[0]->parent, world.withFile(folders.root + "/" + c.follows[0].first))
                << "the collection follows its parent";
        } else if (c.renamed > 0) {
            ADD_FAILURE() << "the collection did not follow its parent";
        }
        // Kept again under the new names, with the identities that find them next time.
        Arrangement again = world.capture();
        for (const auto& [now, was] : c.follows) {
            EXPECT_NE(keptOf(again, folders.root + "/" + now), nullptr) << now;
            EXPECT_EQ(again.identities.count(folders.root + "/" + now), 1u) << now;
        }
    }
}

// A deleted document stays deleted when its file is renamed, and a file given fewer times than
// before is not gone: its extra documents are left out.
TEST(FileIdentityTest, ADeletionFollowsARenameAndFewerCopiesAreNotGone) {
    Folders folders;
    std::string a = folders.one + "/a.jpg", b = folders.one + "/b.jpg", c = folders.one + "/c.jpg";
    files::writeFile(a, content('a'));
    files::writeFile(b, content('b'));
    files::writeFile(c, content('c'));
    Arrangement kept = keptWorld(folders.files(), c);
    ASSERT_EQ(kept.removed, (FileCounts{{c, 1}}));
    std::string renamed = folders.two + "/c renamed.jpg";
    fs::rename(c, renamed);
    World world(folders.files());
    world.restore(kept, folders.files());
    EXPECT_EQ(world.renamed, 1u);
    EXPECT_EQ(world.report.removed, 1u);
    EXPECT_EQ(world.withFile(renamed), nullptr) << "the renamed file stays deleted";
    EXPECT_EQ(world.capture().removed, (FileCounts{{renamed, 1}}));

    // Kept twice (as earlier versions did for a file given twice), given once now.
    Arrangement twice = keptWorld({a, b});
    twice.documents.push_back(twice.documents[1]);
    twice.documents.back().x = 999;
    World once({a, b});
    once.restore(twice, {a, b});
    EXPECT_EQ(once.report.gone, 0u);
    EXPECT_EQ(once.report.added, 0u);
    EXPECT_EQ(once.scene.objects.size(), 2u);
    EXPECT_EQ(once.withFile(b)->x, twice.documents[1].x) << "the first kept document of the file";
}

}  // namespace
