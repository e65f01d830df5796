/*
 * Tests the help viewer's toolbar. A bare KLHelpViewToolbar holds four enabled actions with fixed
 * names and captions, reachable by index or by member. In a live viewer the actions carry the
 * navigation buttons, the action button and the search field. Across window widths, navigation
 * stays at the left while action and search stay together at the right. Of the items, only info
 * changes the page and logs.
 */
#include "help/ui/KLHelpViewToolbar.h"

#include "helpWindowFixture.h"
#include "kit/ui/KIVAppearance.h"
#include "support/LogLines.h"

#include <QAction>
#include <QMainWindow>

namespace {

TEST(KLHelpViewToolbarItems, FourEnabledItemsInOrder)
{
    QMainWindow window;
    auto* toolbar = new KLHelpViewToolbar(&window);
    ASSERT_EQ(toolbar->Count(), 4);
    const QStringList names{"navigator", "ToolItem1", "info", "searchButton"};
    const QStringList captions{"Navigate", "Untitled", "Action", "Search"};
    // The indexed Item accessors and the named members must be the same QAction objects.
    const QList<QAction*> properties{toolbar->navigator, toolbar->ToolItem1, toolbar->info, toolbar->searchButton};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(toolbar->ItemName(i), names[i]);
        EXPECT_EQ(toolbar->Item(i)->text(), captions[i]);
        EXPECT_EQ(toolbar->Item(i), properties[i]);
        EXPECT_TRUE(toolbar->Item(i)->isEnabled());
    }
}

using KLHelpViewToolbarWindow = helpWindowFixture;

// Each width checks four things. Navigation sits within 12 pixels of the left edge. Search ends
// within 14 pixels of the right edge. Action sits directly before search with less than a 12-pixel
// gap. More than 100 pixels separate navigation from action. The width 640 comes after 900, so
// shrinking is checked as well.
TEST_F(KLHelpViewToolbarWindow, NavigationStaysLeadingAndActionAndSearchTrailing)
{
    ASSERT_TRUE(help::showPage("index.html"));
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    KLHelpViewToolbar& toolbar = viewer->KLHelpViewToolbar1();
    ASSERT_EQ(toolbar.Count(), 4);
    EXPECT_EQ(toolbar.ItemName(0), "navigator");
    EXPECT_EQ(toolbar.widgetForAction(toolbar.Item(0)), &viewer->navButtons());
    EXPECT_EQ(toolbar.widgetForAction(toolbar.Item(2)), &viewer->actionButton());
    EXPECT_EQ(toolbar.widgetForAction(toolbar.Item(3)), &viewer->SearchField1());
    screenshot(*viewer, "helpToolbar-light");

    for (int width : {500, 900, 640}) {
        SCOPED_TRACE(width);
        viewer->resize(width, viewer->height());
        QApplication::processEvents();
        const QRect navigation = viewer->navButtons().geometry();
        const QRect action = viewer->actionButton().geometry();
        const QRect search = viewer->SearchField1().geometry();
        EXPECT_LT(navigation.left(), 12);
        EXPECT_GT(search.right(), toolbar.width() - 14);
        EXPECT_LE(action.right(), search.left());
        EXPECT_GT(action.left(), search.left() - action.width() - 12);
        EXPECT_GT(action.left(), navigation.right() + 100);
        EXPECT_TRUE(viewer->SearchField1().isVisible());
    }

    // The dark appearance is captured for comparison with the light one.
    KIV::toggleTheme(*viewer);
    EXPECT_TRUE(KIV::isDark(*viewer));
    screenshot(*viewer, "helpToolbar-dark");
}

// Items 0, 1 and 3 leave the "Guide" page in place and log nothing. Info writes one log line and
// opens the "Help Information" page.
TEST_F(KLHelpViewToolbarWindow, OnlyTheInfoItemActs)
{
    ASSERT_TRUE(help::showPage("guide/page.html"));
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    KLHelpViewToolbar& toolbar = viewer->KLHelpViewToolbar1();
    for (int index : {0, 1, 3}) {
        LogLines log;
        toolbar.Item(index)->trigger();
        EXPECT_TRUE(log.lines().isEmpty());
        EXPECT_EQ(viewer->windowTitle(), "Guide");
    }
    LogLines log;
    toolbar.info->trigger();
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(viewer->windowTitle(), "Help Information");
}

}
