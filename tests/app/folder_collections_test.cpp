// The folders inside a given folder become collections of their documents, in a grid, and a
// collection kept from an earlier run takes in the folder's new files.
#include "app/folder_collections.h"

#include <gtest/gtest.h>

#include "camera/camera.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

struct World {
    Camera camera;
    Scene scene{&camera};
    std::deque<Collection*> owned;

    explicit World(const std::vector<std::string>& files) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            WorldObject* object = new WorldObject();
            object->kind = ObjectKind::Document;
            object->sourcePath = files[i];
            object->x = object->targetX = 10.0f + 4 * i;
            object->y = object->targetY = 10;
            scene.objects.push_back(object);
        }
    }
    ~World() {
        for (Collection* collection : owned) delete collection;
    }
    WorldObject* of(const std::string& file) const {
        for (WorldObject* object : scene.objects)
            if (object->sourcePath == file) return object;
        return nullptr;
    }
    std::deque<WorldObject*> objects(const std::vector<std::string>& files) const {
        std::deque<WorldObject*> found;
        for (const std::string& file : files) found.push_back(of(file));
        return found;
    }
};

const std::vector<SubFolder> kFolders = {{"/p/empty", {}}, {"/p/trip", {"/p/trip/2.png", "/p/trip/10.png", "/p/trip/deeper"}}};
const std::vector<std::string> kFiles = {"/p/a.png", "/p/empty", "/p/trip", "/p/trip/2.png", "/p/trip/10.png", "/p/trip/deeper"};

TEST(FolderCollectionsTest, EachFolderIsACollectionOfItsDocumentsInAGrid) {
    World world(kFiles);
    collectSubFolders(kFolders, world.scene, world.owned);
    ASSERT_EQ(world.owned.size(), 2u);
    ASSERT_EQ(world.scene.collections.size(), 2u);
    const Collection& empty = *world.scene.collections[0];
    EXPECT_EQ(empty.parent, world.of("/p/empty"));
    EXPECT_TRUE(empty.children.empty()) << "a folder with nothing inside is a collection all the same";
    const Collection& trip = *world.scene.collections[1];
    EXPECT_EQ(trip.parent, world.of("/p/trip"));
    EXPECT_EQ(trip.children, world.objects({"/p/trip/2.png", "/p/trip/10.png", "/p/trip/deeper"}));
    EXPECT_EQ(trip.layout, LayoutGrid);
    EXPECT_TRUE(world.of("/p/trip/2.png")->animating) << "gliding to its cell";
    EXPECT_FLOAT_EQ(world.of("/p/trip/2.png")->targetZ, world.of("/p/trip")->z + 4) << "the grid's plane";
    EXPECT_FALSE(world.of("/p/a.png")->animating) << "the folder's own files stand in the row";
}

TEST(FolderCollectionsTest, AKeptCollectionTakesInNewFilesAndDeletionsAndOtherCollectionsHold) {
    World world(kFiles);
    // As kept: trip's collection in a spiral with 10.png alone, 2.png since moved into a collection
    // of a.png's; empty's document deleted.
    Collection* trip = new Collection(world.of("/p/trip"));
    trip->addChildren({world.of("/p/trip/10.png")});
    trip->layoutSpiral();
    Collection* other = new Collection(world.of("/p/a.png"));
    other->addChildren({world.of("/p/trip/2.png")});
    world.owned = {trip, other};
    world.scene.registerCollection(trip);
    world.scene.registerCollection(other);
    world.scene.deleteObjects({world.of("/p/empty")});

    collectSubFolders(kFolders, world.scene, world.owned);
    EXPECT_EQ(world.owned.size(), 2u) << "no collection made: empty's document is gone, trip's is kept";
    EXPECT_EQ(trip->children, world.objects({"/p/trip/10.png", "/p/trip/deeper"})) << "the new one joins at the end";
    EXPECT_EQ(trip->layout, LayoutSpiral) << "in the layout it was kept in";
    EXPECT_EQ(other->children, world.objects({"/p/trip/2.png"}));

    // A folder's document moved into another collection stays there, its documents on their own.
    World moved(kFiles);
    Collection* holder = new Collection(moved.of("/p/a.png"));
    holder->addChildren({moved.of("/p/trip")});
    moved.owned = {holder};
    moved.scene.registerCollection(holder);
    collectSubFolders({kFolders[1]}, moved.scene, moved.owned);
    EXPECT_EQ(moved.owned.size(), 1u);
    EXPECT_FALSE(moved.of("/p/trip/2.png")->animating);
}

}  // namespace

// The gallery keeps room for the same collections, by the documents' places in the world's order;
// a file a folder shares with an earlier one is that one's.
TEST(FolderCollectionsTest, TheGalleryKnowsEachFolderByItsDocumentsIndices) {
    std::vector<GalleryGroup> groups = galleryGroupsOf(kFiles, kFolders);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].parent, 1u);
    EXPECT_TRUE(groups[0].children.empty());
    EXPECT_EQ(groups[1].parent, 2u);
    EXPECT_EQ(groups[1].children, (std::vector<std::size_t>{3, 4, 5}));

    std::vector<SubFolder> sharing = kFolders;
    sharing.push_back({"/p/a.png", {"/p/trip/2.png"}});  // its one file already trip's
    groups = galleryGroupsOf(kFiles, sharing);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_TRUE(groups[2].children.empty());
}
