/*
 * Checks that a scene captured into an Arrangement and restored into a newly opened one shows the
 * same documents, collections, camera and bookmarks, also when files have gone, arrived or been
 * deleted in between. OpenedWorld fills a scene from a list of paths, restores an arrangement into
 * it and captures it again. A restore has to come before a capture whose deletions matter, because
 * it sets the counts they are measured against. Collections refer to documents by index in the
 * arrangement, and files are matched copy by copy, so the order of both lists counts.
 */
#include "state/arrangement_capture.h"

#include <gtest/gtest.h>

#include "camera/camera.h"
#include "sample_arrangement.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

// Plain records: capture and restore only read and write fields.
WorldObject* document(const std::string& file, float x, float y, float z) {
    // Target and place start out equal, so a test that switches a glide on moves the object only
    // along the axis it changes. The object comes from new: a test that keeps it out of a scene
    // has to delete it.
    WorldObject* object = new WorldObject();
    object->kind = ObjectKind::Document;
    object->facesCamera = true;
    object->sourcePath = file;
    object->x = object->targetX = x;
    object->y = object->targetY = y;
    object->z = object->targetZ = z;
    return object;
}

WorldObject* madeInWorld(float x, float y, float z) { return document("", x, y, z); }

// A world freshly opened from these files: each at its default place in a row.
struct OpenedWorld {
    // Stands before scene, which takes its address: members are built in this order and destroyed
    // in reverse, so the camera outlives the scene.
    Camera camera;
    Scene scene{&camera};
    std::vector<Collection*> collections;

    explicit OpenedWorld(const std::vector<std::string>& files) {
        // With a spacing of 8, the first three files stand at x 10, 18 and 26.
        for (std::size_t i = 0; i < files.size(); ++i)
            scene.objects.push_back(document(files[i], 10.0f + 8 * i, 10, 0));
    }
    // The body runs before the members are destroyed, so scene still exists while its collections
    // are freed.
    ~OpenedWorld() {
        for (Collection* collection : collections) delete collection;
    }
    FileCounts begunWith;  // as the world keeps it from its opening on

    // The counts are taken after the restore and include the arrangement's removed files, so an
    // earlier deletion is still known at the next capture even if its file was not given this
    // time.
    RestoreReport restore(const Arrangement& arrangement) {
        RestoreReport report = restoreArrangement(arrangement, scene, camera, madeInWorld);
        collections.insert(collections.end(), report.collections.begin(), report.collections.end());
        begunWith = filesBegunWith(scene, arrangement.removed);
        return report;
    }
    Arrangement capture() const { return captureArrangement(scene, camera, begunWith); }
    // nth goes down only on a match, because && skips the decrement for other paths: nth 1 gives
    // the second object with that path. The result is null when there are fewer.
    WorldObject* withFile(const std::string& file, int nth = 0) const {
        for (WorldObject* object : scene.objects)
            if (object->sourcePath == file && nth-- == 0) return object;
        return nullptr;
    }
};

const std::string kA = "/home/u/pictures/a.jpg";
const std::string kB = "/home/u/pictures/b c.png";
const std::string kE = "/home/u/pictures/\xc3\xa9t\xc3\xa9.jpg";

// Floats are compared exactly, as a restored value must be the kept one and not one worked out
// again. ASSERT_NE leaves only this function on null; the calling test goes on.
void expectAt(const WorldObject* object, const KeptDocument& kept) {
    ASSERT_NE(object, nullptr) << kept.file;
    EXPECT_EQ(object->x, kept.x) << kept.file;
    EXPECT_EQ(object->y, kept.y) << kept.file;
    EXPECT_EQ(object->z, kept.z) << kept.file;
    EXPECT_EQ(object->scale, kept.scale) << kept.file;
    EXPECT_EQ(object->baseColor[0], kept.color[0]) << kept.file;
    EXPECT_EQ(object->tintColor[0], kept.color[0]) << kept.file << ": shown untinted";
    EXPECT_FALSE(object->animating) << kept.file;
}

TEST(ArrangementCaptureTest, KeepsWhatTheWorldIsAboutToShow) {
    OpenedWorld world({kA, kB});
    WorldObject* model = new WorldObject();
    model->kind = ObjectKind::Model;
    // At the front, the model shifts the two documents to indices 1 and 2 of scene.objects, while
    // in the arrangement they are 0 and 1.
    world.scene.objects.push_front(model);
    WorldObject* gliding = world.scene.objects[2];
    gliding->animating = true;
    // x stays at 18, so capturing the current place instead of the target would fail the check
    // below.
    gliding->targetX = 77;
    gliding->setBaseColor(0.9f, 0.8f, 0.7f);
    gliding->setTint(1, 0, 0);  // selected
    Collection* collection = new Collection(world.scene.objects[1]);
    world.collections.push_back(collection);
    world.scene.registerCollection(collection);
    WorldObject* pending = madeInWorld(1, 2, 3);  // added this tick, a world object only at the next frame
    collection->addChild(pending);
    world.scene.flightActive = true;
    world.scene.flightTargetX = 5;
    world.scene.flightTargetYaw = 90;
    // Here the flag comes last, whereas a KeptBookmark begins with it; the third number is the z
    // expected below.
    world.scene.bookmarks[4] = {1, 2, 3, 4, 5, true};

    Arrangement kept = world.capture();
    // The child is not yet among the scene's objects, so the test frees it, after the capture has
    // read it.
    delete pending;

    ASSERT_EQ(kept.documents.size(), 3u) << "documents only, the pending child too";
    EXPECT_EQ(kept.documents[1].file, kB);
    EXPECT_EQ(kept.documents[1].x, 77) << "a glide counts at its target";
    EXPECT_EQ(kept.documents[1].color[0], 0.9f) << "the base colour, not the selection's red";
    EXPECT_EQ(kept.documents[0].scale, 3.0f * 1.1f) << "the parent, enlarged";
    EXPECT_EQ(kept.documents[2].file, "");
    ASSERT_EQ(kept.collections.size(), 1u);
    EXPECT_EQ(kept.collections[0].parent, 0u);
    // An index into kept.documents, where the pending child follows the two files.
    EXPECT_EQ(kept.collections[0].children, std::vector<std::size_t>{2});
    EXPECT_EQ(kept.camera.x, 5) << "a flight counts at its target";
    EXPECT_EQ(kept.camera.yaw, 90);
    EXPECT_TRUE(kept.bookmarks[4].stored);
    EXPECT_EQ(kept.bookmarks[4].pose.z, 3);
    EXPECT_FALSE(kept.bookmarks[3].stored);
}

TEST(ArrangementCaptureTest, RestoresEverythingThatWasKept) {
    Arrangement kept = sampleArrangement();
    // The two copies of a.jpg go to kept documents 0 and 4 in that order. The sample also counts
    // one a.jpg as removed, yet both given copies stand: kept documents are served before
    // removals.
    OpenedWorld world({kA, kB, kE, kA});
    RestoreReport report = world.restore(kept);
    EXPECT_EQ(report.gone, 0u);
    EXPECT_EQ(report.added, 0u);

    expectAt(world.withFile(kA, 0), kept.documents[0]);
    expectAt(world.withFile(kB), kept.documents[1]);
    expectAt(world.withFile(kE), kept.documents[2]);
    expectAt(world.withFile(kA, 1), kept.documents[4]);
    ASSERT_EQ(world.scene.objects.size(), 5u) << "the document made in the world is made again";
    WorldObject* made = world.scene.objects.back();
    expectAt(made, kept.documents[3]);

    ASSERT_EQ(world.scene.collections.size(), 2u);
    const Collection& spiral = *world.scene.collections[0];
    EXPECT_EQ(spiral.parent, made);
    EXPECT_EQ(spiral.layout, LayoutSpiral);
    EXPECT_EQ(spiral.children, (std::deque<WorldObject*>{world.withFile(kB), world.withFile(kE)}));
    // The kept scale already holds the enlargement by 1.1; applying it again would give 3.63.
    EXPECT_EQ(made->scale, 3.3f) << "not enlarged a second time";
    const Collection& grid = *world.scene.collections[1];
    EXPECT_EQ(grid.layout, LayoutGrid);
    EXPECT_EQ(grid.children, std::deque<WorldObject*>{world.withFile(kA, 1)});
    EXPECT_EQ(report.collections.size(), 2u);

    EXPECT_EQ(world.camera.x, 12.5f);
    EXPECT_EQ(world.camera.pitch, -12.7f);
    EXPECT_TRUE(world.scene.bookmarks[9].valid);
    EXPECT_EQ(world.scene.bookmarks[9].yaw, -179.5f);
    EXPECT_FALSE(world.scene.bookmarks[1].valid);
    EXPECT_TRUE(world.scene.skyTextured);
    EXPECT_FALSE(world.scene.groundTextured);
    EXPECT_TRUE(world.scene.groundLit);

    // Kept again and restored once more, nothing moves.
    Arrangement again = world.capture();
    // Opened at the default places, so equality means the restore has overwritten them.
    OpenedWorld next({kA, kB, kE, kA});
    next.restore(again);
    EXPECT_TRUE(next.capture() == again);
}

TEST(ArrangementCaptureTest, LeavesOutAFileThatHasGoneAndPlacesNewOnesApart) {
    Arrangement kept = sampleArrangement();
    const std::string fresh = "/home/u/pictures/new.jpg", other = "/home/u/pictures/newer.jpg";
    OpenedWorld world({kA, fresh, kB, other});
    // Both new files' default places are where the kept a.jpg now stands.
    for (const std::string& file : {fresh, other}) {
        world.withFile(file)->x = kept.documents[0].x;
        world.withFile(file)->y = kept.documents[0].y;
        world.withFile(file)->z = kept.documents[0].z;
    }

    RestoreReport report = world.restore(kept);
    EXPECT_EQ(report.gone, 1u) << "kE has gone; a.jpg given once is not gone, its second document dropped";
    EXPECT_EQ(report.added, 2u);
    expectAt(world.withFile(kA), kept.documents[0]);
    for (const std::string& file : {fresh, other}) {
        WorldObject* added = world.withFile(file);
        // The two new files also started on the same spot, so this loop checks them against each
        // other as well.
        for (const WorldObject* standing : world.scene.objects) {
            if (standing == added) continue;
            EXPECT_FALSE(documentsOverlap(*added, *standing)) << file << " on " << standing->sourcePath;
        }
        EXPECT_EQ(added->y, kept.documents[0].y) << "moved aside along x only";
    }

    ASSERT_EQ(world.scene.collections.size(), 2u);
    EXPECT_TRUE(world.scene.collections[1]->children.empty()) << "the grid lost its only child";
    EXPECT_EQ(world.scene.collections[0]->children.size(), 1u) << "the spiral lost the gone file";
    // The first a.jpg, b c.png, the two new files and the document made in the world.
    EXPECT_EQ(world.scene.objects.size(), 5u);
}

// Deleted documents stay out while their files are still given, copy by
// copy, whatever paths the world is opened with.
TEST(ArrangementCaptureTest, ADeletedDocumentStaysOutAndOnlyAsManyCopiesAsWereDeleted) {
    OpenedWorld world({kA, kB, kA});
    // Restoring an empty arrangement sets the starting counts to two a.jpg and one b c.png. With
    // one a.jpg left after the deletions, the capture finds one of each removed.
    world.restore(Arrangement{});
    world.withFile(kA, 1)->x = 99;
    // Both pointers are looked up before the call deletes anything; afterwards copy 0 of a.jpg
    // would be the one at 99.
    world.scene.deleteObjects({world.withFile(kA, 0), world.withFile(kB)});
    Arrangement kept = world.capture();
    EXPECT_EQ(kept.removed, (FileCounts{{kA, 1}, {kB, 1}}));
    ASSERT_EQ(kept.documents.size(), 1u);

    // The first a.jpg takes the kept place, the second uses up the removal, and b c.png uses up
    // its own.
    OpenedWorld next({kA, kB, kA});
    RestoreReport report = next.restore(kept);
    EXPECT_EQ(report.removed, 2u);
    EXPECT_EQ(report.added, 0u);
    expectAt(next.withFile(kA, 0), kept.documents[0]);
    EXPECT_EQ(next.withFile(kA, 1), nullptr) << "one copy of a.jpg stays deleted";
    EXPECT_EQ(next.withFile(kB), nullptr) << "b.png stays deleted";
    EXPECT_TRUE(next.capture() == kept) << "opening changes nothing";

    // Given once, then again three times: the deletions still hold.
    OpenedWorld once({kA});
    once.restore(kept);
    EXPECT_EQ(once.capture().removed, kept.removed);
    // Of the three a.jpg, the first takes the kept document, the second the removal, and the third
    // is left over as new.
    OpenedWorld thrice({kA, kA, kB, kA});
    report = thrice.restore(once.capture());
    EXPECT_EQ(report.removed, 2u);
    EXPECT_EQ(report.added, 1u) << "the third a.jpg is new";
    EXPECT_EQ(documentsPerFile(thrice.scene), (FileCounts{{kA, 2}}));
}

TEST(ArrangementCaptureTest, ACollectionWhoseParentHasGoneLeavesItsChildren) {
    Arrangement kept = sampleArrangement();
    kept.documents[0].file = "/gone.jpg";  // the grid's parent
    // With document 0 renamed, document 4 is the first kept one for a.jpg and gets the single copy
    // given.
    OpenedWorld world({kB, kE, kA});
    RestoreReport report = world.restore(kept);
    EXPECT_EQ(report.gone, 1u);
    EXPECT_EQ(world.scene.collections.size(), 1u);
    EXPECT_EQ(world.withFile(kA)->x, kept.documents[4].x) << "its child keeps its own place";
}

TEST(ArrangementCaptureTest, DocumentsOverlapWhenTheirSquaresDo) {
    WorldObject* a = document("", 0, 10, 0);
    // Both squares have side 3, so they touch at a distance of 3: 2.9 overlaps, 3.1 does not.
    WorldObject* b = document("", 2.9f, 10, 0);
    EXPECT_TRUE(documentsOverlap(*a, *b));
    b->x = 3.1f;
    EXPECT_FALSE(documentsOverlap(*a, *b));
    // Back in line in x, so the height difference of 3.5 alone has to keep them apart.
    b->x = 0;
    b->y = 13.5f;
    EXPECT_FALSE(documentsOverlap(*a, *b)) << "one above the other";
    delete a;
    delete b;
}

}  // namespace
