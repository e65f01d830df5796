/*
 * Checks that each built-in owner icon name loads as a 32 by 32 point image with at least one
 * visible pixel in its middle. Empty, unknown and path-like names must give a null image.
 */
#include "tracking/assertions/ownIcons.h"

#include <gtest/gtest.h>

namespace {

TEST(ownIcons, EveryKindOfOwnerHasAPicture)
{
    for (const char* name : {"keyboard", "trackpad", "mouse", "powerButton", "audio", "network", "usb", "thunderbolt",
                             "application", "actionTemplate", "followLinkTemplate", "arrow.left.arrow.rightTemplate"}) {
        SCOPED_TRACE(name);
        const QImage image = ownIcons::named(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.deviceIndependentSize(), QSizeF(32, 32));
        // Something is drawn in the middle region.
        bool inked = false;
        // Coordinates are in pixels, not the 32 points of the device-independent size.
        for (int y = 16; y < 48 && !inked; ++y) {
            for (int x = 16; x < 48 && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) > 0;
        }
        EXPECT_TRUE(inked);
    }
    for (const char* name : {"", "missing", "../icons/keyboard", "icons/keyboard"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ownIcons::named(name).isNull());
    }
}

} // namespace
