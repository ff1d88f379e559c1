// The package unpacked as apt would lay it out, into a temporary root: its launcher, started
// from another folder, finds the packaged run folder and starts the populated world.
#include "package_support.h"
#include "launched_world.h"

#include <gtest/gtest.h>

using namespace e2e;

using PackagedLauncher = WorldScenario;

TEST_F(PackagedLauncher, StartsThePopulatedWorldFromAnotherFolder) {
    package::ExtractedPackage extracted;
    ASSERT_FALSE(extracted.root.empty()) << extracted.failure;

    expectLauncherStartsThePopulatedWorld(*this, extracted.root + "/usr/bin/orrelan-world");
}
