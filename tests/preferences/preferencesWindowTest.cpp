#include "preferencesScope.h"

#include <gtest/gtest.h>

TEST(preferencesWindowTest, Opens)
{
    preferencesScope scope;
    preferencesWindow& window = scope.openWindow();
    EXPECT_EQ(window.contentHeight(), 306);
}
