// Test entry for every binary that needs GL: one real window, then the tests.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "gl_test.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // Kept loaded to the end, so that what the driver holds at exit keeps its
    // module's name in the leak report and its suppression applies.
    dlopen(ORRELAN_GL_DRIVER, RTLD_NOW | RTLD_NODELETE);
    openTestWindow(&argc, argv);
    return RUN_ALL_TESTS();
}
