/*
 * Sets each release in turn and checks the name release_name reports for it, then restores the
 * setting found on entry so later tests see it unchanged.
 */
#include <gtest/gtest.h>
#include "board/release.h"

namespace test_release {

TEST(Release, NamesFollowTheSetting) {
    const release_t saved = release();
    const struct { release_t r; const char* name; } cases[] = {
        {REL_158, "1.58"}, {REL_156, "1.56"}, {REL_147, "1.47"}, {REL_142C, "1.42c"}};
    for (const auto& c : cases) {
        set_release(c.r);
        EXPECT_STREQ(release_name(), c.name);
    }
    set_release(saved);
}

}  // namespace test_release
