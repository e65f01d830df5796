/*
 * Checks the application's shared main menu bar: which menus it has, their item order, names,
 * kinds, auto-enable flags, captions and shortcuts. It also checks that the bar can be attached to
 * a window and drawn. Every test reaches the single instance through sharedBar, which builds it
 * with the staged bundle as main bundle. childNames, collectItems and allItems flatten the menu
 * tree so each rule can be checked item by item. The tables are the expected layout; a change to
 * the bar's items must be matched here.
 */
#include "kit/ui/MainMenuBar.h"

#include "bridge/nsSystem.h"
#include "fw/ui/Window.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

using Kind = fw::MenuItem::Kind;

// The shared bar, built with the staged bundle as the main bundle so that the publisher's
// name is the one the program ships with.
MainMenuBar& sharedBar()
{
    // The bundle root only matters while the instance is first built; later calls return the same
    // bar.
    ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
    MainMenuBar& bar = MainMenuBar::instance();
    ns::Bundle::setMainBundleRoot(QString());
    return bar;
}

QStringList childNames(const fw::MenuItem& menu)
{
    QStringList names;
    for (int i = 0; i < menu.Count(); ++i)
        names << menu.Item(i).Name();
    return names;
}

// Depth-first, pre-order: each menu comes before its children, so allItems includes menus and
// separators as well as leaf items.
void collectItems(const fw::MenuItem& item, std::vector<const fw::MenuItem*>& into)
{
    into.push_back(&item);
    for (int i = 0; i < item.Count(); ++i)
        collectItems(item.Item(i), into);
}

std::vector<const fw::MenuItem*> allItems(const fw::MainMenuBar& bar)
{
    std::vector<const fw::MenuItem*> items;
    for (int i = 0; i < bar.Count(); ++i)
        collectItems(bar.Item(i), items);
    return items;
}

TEST(MainMenuBar, MenusHoldTheirItemsInOrder)
{
    const MainMenuBar& bar = sharedBar();
    struct Case {
        const char* menu;
        const char* caption;
        QStringList items;
    };
    const Case cases[] = {
        {"FileMenu", "&File",
         {"FileOpen", "FileOpenRecent", "UntitledSeparator", "FileClose", "FileCloseAll", "FileSave", "FileDuplicate",
          "FileSaveAs", "UntitledSeparator10", "ViewGetdetailedInfo", "UntitledSeparator15", "FileExport",
          "UntitledSeparator11", "FileQuit", "UntitledSeparator5", "FileShowInFinder"}},
        {"EditMenu", "&Edit",
         {"EditUndo", "EditSeparator1", "EditCut", "EditCopy", "EditPaste", "EditPasteandMatchStyle", "EditClear",
          "EditSeparator2", "EditSelectAll", "UntitledSeparator0", "EditFind", "EditFindNext", "UntitledSeparator13",
          "EditInsertnote", "UntitledSeparator6", "EditPreferences"}},
        {"ViewMenu", "View",
         {"ViewMainWindow", "ViewProcessCPUUsage", "UntitledSeparator7", "ViewlastSleep", "UntitledSeparator14",
          "ViewShowViewOptions", "UntitledSeparator1", "ViewZoomtoFit", "ViewZoomIn", "ViewZoomOut",
          "UntitledSeparator4", "ViewRefresh", "UntitledSeparator12", "ViewEnterFullScreen"}},
        {"WindowMenu", "Window", {}},
        {"HelpMenu", "Help",
         {"HelpAboutAppName", "UntitledSeparator2", "HelpCheckforUpdates", "HelpContactpublisher",
          "UntitledSeparator8", "HelpVisitpublishersWebsite", "HelpJointheKelvanemailinglist",
          "HelpSpreadthewordaboutNocturo", "UntitledSeparator3", "ViewShowWelcomescreen", "HelpApphelp"}},
    };
    // The bar must have exactly the five menus in the table, in that order.
    ASSERT_EQ(bar.Count(), int(std::size(cases)));
    for (int i = 0; i < bar.Count(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.menu);
        const fw::MenuItem& menu = bar.Item(i);
        EXPECT_EQ(menu.Name(), QLatin1String(c.menu));
        EXPECT_TRUE(menu.isMenu());
        EXPECT_EQ(menu.Text(), QLatin1String(c.caption));
        EXPECT_EQ(childNames(menu), c.items);
        for (int k = 0; k < menu.Count(); ++k) {
            const fw::MenuItem& item = menu.Item(k);
            SCOPED_TRACE(item.Name().toStdString());
            // Separators, and only they, carry "-" and are the items named so.
            const bool separatorName = item.Name().startsWith(QLatin1String("UntitledSeparator"))
                || item.Name().startsWith(QLatin1String("EditSeparator"));
            EXPECT_EQ(item.isSeparator(), separatorName);
        }
    }
}

TEST(MainMenuBar, EveryNameIsUniqueAndEveryShortcutDistinct)
{
    QSet<QString> names;
    QSet<QString> shortcuts;
    for (const fw::MenuItem* item : allItems(sharedBar())) {
        SCOPED_TRACE(item->Name().toStdString());
        // Names are compared lowercased because Child looks items up without regard to case, so
        // names differing only in case would collide.
        EXPECT_FALSE(names.contains(item->Name().toLower()));
        names.insert(item->Name().toLower());
        const QString keys = item->action()->shortcut().toString();
        if (keys.isEmpty())
            continue;
        // Two actions with one shortcut make Qt fire neither.
        EXPECT_FALSE(shortcuts.contains(keys)) << keys.toStdString();
        shortcuts.insert(keys);
    }
    // 62 distinct names across the bar, counting the five menus and every separator.
    EXPECT_EQ(names.size(), 62);
}

TEST(MainMenuBar, KindsAndAutoEnableFlags)
{
    // Items in this set are enabled by hand and must not be auto-enabled; every other item must
    // be.
    const QSet<QString> manual{"ViewGetdetailedInfo", "FileExport",    "FileShowInFinder", "EditPasteandMatchStyle",
                               "EditFind",            "EditFindNext",  "ViewZoomtoFit",    "ViewZoomIn",
                               "ViewZoomOut",         "ViewRefresh"};
    // Any item not listed here must be Plain; the separator after About is Application-kind along
    // with its neighbours.
    const QHash<QString, Kind> kinds{
        {"HelpAboutAppName", Kind::Application}, {"UntitledSeparator2", Kind::Application},
        {"HelpCheckforUpdates", Kind::Application}, {"EditPreferences", Kind::Prefs}, {"FileQuit", Kind::Quit}};
    for (const fw::MenuItem* item : allItems(sharedBar())) {
        SCOPED_TRACE(item->Name().toStdString());
        EXPECT_EQ(item->AutoEnabled(), !manual.contains(item->Name()));
        EXPECT_EQ(item->kind(), kinds.value(item->Name(), Kind::Plain));
    }
}

TEST(MainMenuBar, CaptionsAndShortcuts)
{
    struct Case {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Case cases[] = {
        {"FileClose", "Close", "Cmd+W"},
        {"ViewGetdetailedInfo", "Get Info...", "Cmd+I"},
        {"FileExport", "Export...", "Cmd+E"},
        {"FileShowInFinder", "Show In Finder", ""},
        {"EditPasteandMatchStyle", "Paste and Match Style", "Cmd+Shift+Option+V"},
        {"EditFind", "Find...", "Cmd+F"},
        {"EditFindNext", "Find Next", "Cmd+G"},
        {"EditInsertnote", "Add Custom Note...", ""},
        {"ViewlastSleep", "Latest Sleep", "Cmd+L"},
        {"ViewShowViewOptions", "Show View Options", "Cmd+J"},
        {"ViewZoomtoFit", "Zoom to Fit", "Cmd+0"},
        {"ViewZoomIn", "Zoom In", "Cmd++"},
        {"ViewZoomOut", "Zoom Out", "Cmd+-"},
        {"ViewRefresh", "Refresh", "Cmd+R"},
        {"ViewShowWelcomescreen", "Welcome to Nocturo", ""},
        {"ViewProcessCPUUsage", "Process CPU Usage", ""},
        {"EditPreferences", "Preferences...", "Cmd+,"},
        {"FileQuit", "Quit Nocturo", "Cmd+Q"},
        {"HelpAboutAppName", "About App Name", ""},
        {"HelpCheckforUpdates", "Check for Updates...", ""},
        {"HelpContactpublisher", "Contact Kelvane...", ""},
        {"HelpVisitpublishersWebsite", "Visit Kelvane's Website", ""},
        {"HelpSpreadthewordaboutNocturo", "Spread the word about Nocturo...", ""},
        {"HelpApphelp", "Nocturo Help", "Cmd+?"},
    };
    const MainMenuBar& bar = sharedBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fw::MenuItem* item = bar.Child(QLatin1String(c.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Text(), QLatin1String(c.caption));
        EXPECT_EQ(item->Shortcut(), QLatin1String(c.shortcut));
        // The stored shortcut text must turn into the same QKeySequence that the action actually
        // carries; an empty text means no shortcut.
        EXPECT_EQ(item->action()->shortcut(), fw::MenuItem::keySequence(QLatin1String(c.shortcut)));
    }
}

TEST(MainMenuBar, OneSharedBarWhoseItemsAreFoundWithoutRegardToCase)
{
    MainMenuBar& bar = sharedBar();
    EXPECT_EQ(&MainMenuBar::instance(), &bar);
    // Child matches names case-insensitively, so both spellings return the same item.
    EXPECT_EQ(bar.Child(QStringLiteral("viewLastSleep")), bar.Child(QStringLiteral("ViewlastSleep")));
    EXPECT_NE(bar.Child(QStringLiteral("viewLastSleep")), nullptr);
    EXPECT_EQ(bar.Child(QStringLiteral("NoSuchItem")), nullptr);

    struct Case {
        // Free accessor functions for single items must return the item of the same name from the
        // shared bar.
        fw::MenuItem* (*accessor)();
        const char* name;
    };
    const Case cases[] = {
        {ViewZoomIn, "ViewZoomIn"},       {ViewZoomOut, "ViewZoomOut"},
        {ViewZoomtoFit, "ViewZoomtoFit"}, {HelpApphelp, "HelpApphelp"},
        {HelpAboutAppName, "HelpAboutAppName"}, {HelpCheckforUpdates, "HelpCheckforUpdates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::MenuItem* item = c.accessor();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Name(), QLatin1String(c.name));
    }
}

TEST(MainMenuBar, AWindowCarriesTheBar)
{
    MainMenuBar& bar = sharedBar();
    QPointer<fw::Window> window = fw::Window::create<fw::Window>();
    window->setWindowTitle(QStringLiteral("Nocturo"));
    window->setMenuBar(&bar);
    window->resize(520, 420);
    window->show();
    QApplication::processEvents();

    auto* menuBar = window->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    // One menu-bar entry per top-level menu, starting with File.
    ASSERT_EQ(menuBar->actions().size(), 5);
    EXPECT_EQ(menuBar->actions().front()->text(), QStringLiteral("&File"));

    // The File menu, opened below its title, drawn into the window's picture.
    QMenu* file = bar.Child(QStringLiteral("FileMenu"))->menu();
    const QRect title = menuBar->actionGeometry(menuBar->actions().front());
    // The popup is placed at the bottom-left of the File title, converted to global coordinates.
    file->popup(menuBar->mapToGlobal(title.bottomLeft()));
    QApplication::processEvents();
    ASSERT_TRUE(file->isVisible());
    // A rough check that the menu was laid out with real rows, at more than 10 pixels per action.
    EXPECT_GT(file->height(), file->actions().size() * 10);

    QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    {
        QPainter painter(&shot);
        // The popup is its own top-level window, so the window's grab lacks it; it is painted in
        // at its position mapped into the window.
        painter.drawPixmap(window->mapFromGlobal(file->pos()), file->grab());
    }
    const QString path = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/MainMenuBar-File.png");
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(shot.save(path));
    file->hide();
    window->close();
}

}
