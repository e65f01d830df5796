/*
 * Tests the menu layer. A MainMenuBar is built from named items, and the tests cover lookup by
 * name, the parsing of shortcut text, the enabling pass and the dispatch of a chosen item. The
 * fixture joins one bar, an Application subclass and a front window that holds a control. Every
 * participant appends to one shared Log, so each test compares the exact order of calls. The
 * enabling pass reaches the application, then the window, then its controls. A dispatched name
 * goes to the front window's handlers, which include those its controls register, and only then to
 * the application's.
 */
#include "fw/ui/Application.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// A small bar in the shape of the application's: auto-enabled items, items that only
// an EnableMenuItems event enables, a separator and shortcuts.
struct Bar {
    Bar()
    {
        fw::MenuItem& file = bar.addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
        file.addItem(QStringLiteral("FileClose"), QStringLiteral("Close"), QStringLiteral("Cmd+W"));
        // A caption of "-" makes the item a separator, as the lookup test checks.
        file.addItem(QStringLiteral("UntitledSeparator"), QStringLiteral("-"));
        file.addItem(QStringLiteral("FileExport"), QStringLiteral("Export..."), QStringLiteral("Cmd+E"))
            .setAutoEnabled(false);
        // FileQuit has no handler anywhere in these tests. The enabling test expects it to end
        // disabled even though it is not marked setAutoEnabled(false).
        file.addItem(QStringLiteral("FileQuit"), QStringLiteral("Quit"), QStringLiteral("Cmd+Q"),
                     fw::MenuItem::Kind::Quit);
        fw::MenuItem& view = bar.addMenu(QStringLiteral("ViewMenu"), QStringLiteral("View"));
        view.addItem(QStringLiteral("ViewlastSleep"), QStringLiteral("Latest Sleep"), QStringLiteral("Cmd+L"));
        view.addItem(QStringLiteral("ViewZoomIn"), QStringLiteral("Zoom In"), QStringLiteral("Cmd++"))
            .setAutoEnabled(false);
        view.addItem(QStringLiteral("ViewRefresh"), QStringLiteral("Refresh"), QStringLiteral("Cmd+R"))
            .setAutoEnabled(false);
    }
    // Child returns null for a name the bar lacks, and this helper dereferences the result.
    // Callers therefore pass only names that the constructor defines.
    fw::MenuItem& item(const char* name) { return *bar.Child(QString::fromLatin1(name)); }
    fw::MainMenuBar bar;
};

struct ZoomControl : fw::Canvas {
    ZoomControl(QWidget* parent, Log& log) : fw::Canvas(parent), log(log) {}
    // The handler is registered on the window, not on the control, which is how dispatch to the
    // front window reaches it.
    void AddMenuHandlers(fw::Window& window) override
    {
        window.AddMenuHandler(QStringLiteral("ViewZoomIn"), [this] {
            log.push_back("control.ViewZoomIn");
            return true;
        });
    }
    void EnableMenuItems() override
    {
        log.push_back("control.EnableMenuItems");
        // bar is set by MenuWindow after construction. The check keeps a control that has no bar
        // from being dereferenced.
        if (bar)
            bar->Child(QStringLiteral("ViewZoomIn"))->setEnabled(true);
    }
    Log& log;
    fw::MainMenuBar* bar = nullptr;
};

struct MenuWindow : fw::Window {
    MenuWindow(fw::MainMenuBar& bar, Log& log) : bar(bar), log(log)
    {
        resize(300, 200);
        // Attaches the shared bar. Once the window is active, SetUp checks that
        // MainMenuBar::frontWindow() returns this window.
        setMenuBar(&bar);
        zoom = new ZoomControl(this, log);
        zoom->bar = &bar;
    }
    void AddMenuHandlers() override
    {
        // The bar spells the item "ViewlastSleep", but the handler is registered as
        // "viewLastSleep". The dispatch tests show the names still match, so handler names are
        // compared without regard to case.
        AddMenuHandler(QStringLiteral("viewLastSleep"), [this] {
            log.push_back("window.viewLastSleep");
            return true;
        });
        AddMenuHandler(QStringLiteral("FileExport"), [this] {
            log.push_back("window.FileExport");
            // Returning false declines the choice, so dispatch goes on to the application's
            // FileExport handler.
            return handlesExport;
        });
    }
    void EnableMenuItems() override
    {
        log.push_back("window.EnableMenuItems");
        // FileExport is not auto-enabled, so this flag alone decides whether it ends the pass
        // enabled.
        if (exportable)
            bar.Child(QStringLiteral("FileExport"))->setEnabled(true);
    }
    fw::MainMenuBar& bar;
    Log& log;
    ZoomControl* zoom = nullptr;
    bool exportable = true;
    bool handlesExport = true;
};

struct MenuApplication : fw::Application {
    explicit MenuApplication(Log& sink) : log(sink)
    {
        // The application's handlers are registered here, in its constructor. A window handler for
        // the same name, such as FileExport, is asked first.
        AddMenuHandler(QStringLiteral("FileClose"), [this] {
            log.push_back("app.FileClose");
            return true;
        });
        AddMenuHandler(QStringLiteral("FileExport"), [this] {
            log.push_back("app.FileExport");
            return true;
        });
    }
    void EnableMenuItems() override { log.push_back("app.EnableMenuItems"); }
    Log& log;
};

// The bar, the application and a front window carrying the bar.
struct MenuFixture : ::testing::Test {
    void SetUp() override
    {
        // create builds the window and opens it, which runs its AddMenuHandlers and those of its
        // controls.
        window = fw::Window::create<MenuWindow>(bars.bar, log);
        window->show();
        window->activateWindow();
        // Routing follows the active window. SetUp therefore waits for activation and stops if
        // some other window is in front.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
        ASSERT_EQ(fw::MainMenuBar::frontWindow(), window.data());
        // Drops whatever creation and activation logged, so each test sees only its own calls.
        log.clear();
    }
    void TearDown() override
    {
        if (window)
            window->close();
        // close() only schedules deletion. Flushing DeferredDelete destroys the window while the
        // bar and application members still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Log log;
    Bar bars;
    // Declared after log so that log exists when the application is built. Members are destroyed
    // in reverse order, so the application goes before the bar and the log.
    MenuApplication application{log};
    QPointer<MenuWindow> window;
};

TEST(MenuItem, ShortcutsReadTheFrameworksNotation)
{
    struct Case {
        const char* shortcut;
        QKeySequence expected;
    };
    // "Cmd" maps to Qt::CTRL and "Option" to Qt::ALT. In "Cmd++" the trailing plus is read as the
    // key, not as a separator.
    const Case cases[] = {
        {"Cmd+W", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"Cmd+Shift+Option+V", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_V)},
        {"Cmd++", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"Cmd+-", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"Cmd+0", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"F1", QKeySequence(Qt::Key_F1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortcut);
        EXPECT_EQ(fw::MenuItem::keySequence(QString::fromLatin1(c.shortcut)), c.expected);
    }
}

TEST(MainMenuBar, ItemsAreFoundByNameAnywhereInTheBar)
{
    Bar bars;
    ASSERT_NE(bars.bar.Child(QStringLiteral("ViewMenu")), nullptr);
    EXPECT_TRUE(bars.bar.Child(QStringLiteral("ViewMenu"))->isMenu());
    // A lower-case query finds "ViewlastSleep", while Name() still returns the spelling given at
    // creation.
    fw::MenuItem* latest = bars.bar.Child(QStringLiteral("viewlastsleep"));
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->Name(), QStringLiteral("ViewlastSleep"));
    EXPECT_EQ(latest->Text(), QStringLiteral("Latest Sleep"));
    EXPECT_EQ(latest->Shortcut(), QStringLiteral("Cmd+L"));
    EXPECT_TRUE(bars.item("UntitledSeparator").isSeparator());
    // Captioned "-" as the bar defines it, but drawn as a bare line: a style writes an
    // action's text beside its separator.
    EXPECT_EQ(bars.item("UntitledSeparator").Text(), QStringLiteral("-"));
    EXPECT_TRUE(bars.item("UntitledSeparator").action()->text().isEmpty());
    EXPECT_EQ(bars.item("FileQuit").kind(), fw::MenuItem::Kind::Quit);
    // An unknown name gives null rather than throwing.
    EXPECT_EQ(bars.bar.Child(QStringLiteral("HelpApphelp")), nullptr);
    // Only a menu takes children. Adding an item under a plain item throws std::logic_error.
    EXPECT_THROW(latest->addItem(QStringLiteral("Nested"), QStringLiteral("Nested")), std::logic_error);
}

TEST_F(MenuFixture, EnablingPassStartsFromDisabledThenAsksApplicationWindowAndControls)
{
    struct Case {
        bool exportable;
        std::vector<const char*> enabled;
    };
    const Case cases[] = {
        {true, {"FileClose", "ViewlastSleep", "FileExport", "ViewZoomIn"}},
        {false, {"FileClose", "ViewlastSleep", "ViewZoomIn"}},
    };
    const char* const all[] = {"FileClose", "FileExport", "FileQuit", "ViewlastSleep", "ViewZoomIn", "ViewRefresh"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exportable ? "exportable" : "not exportable");
        // Every item starts enabled, so the test shows that the pass first disables everything and
        // then enables items again.
        for (const char* name : all)
            bars.item(name).setEnabled(true);
        window->exportable = c.exportable;
        log.clear();
        bars.bar.enableMenuItems();
        // One pass calls the application, the window and the control once each, in that order.
        EXPECT_EQ(log, (Log{"app.EnableMenuItems", "window.EnableMenuItems", "control.EnableMenuItems"}));
        for (const char* name : all) {
            // Compares string contents, because the pointers in c.enabled and in all need not be
            // equal even when the text is.
            const bool expected = std::find_if(c.enabled.begin(), c.enabled.end(), [&](const char* on) {
                                      return std::string(on) == name;
                                  }) != c.enabled.end();
            EXPECT_EQ(bars.item(name).Enabled(), expected) << name;
        }
    }
}

TEST_F(MenuFixture, AChoiceGoesToTheFrontWindowThenToTheApplication)
{
    struct Case {
        const char* item;
        bool windowHandlesExport;
        Log expected;
        bool handled;
    };
    const Case cases[] = {
        {"FileExport", true, {"window.FileExport"}, true},
        {"FileExport", false, {"window.FileExport", "app.FileExport"}, true},
        {"FileClose", true, {"app.FileClose"}, true},
        {"ViewlastSleep", true, {"window.viewLastSleep"}, true},
        {"ViewZoomIn", true, {"control.ViewZoomIn"}, true},
        {"ViewRefresh", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.item << (c.windowHandlesExport ? "" : ", window declines"));
        window->handlesExport = c.windowHandlesExport;
        log.clear();
        // dispatch returns whether some handler accepted the name. ViewRefresh has no handler, so
        // it logs nothing and returns false.
        EXPECT_EQ(bars.bar.dispatch(QString::fromLatin1(c.item)), c.handled);
        EXPECT_EQ(log, c.expected);
    }

    log.clear();
    // Runs the pass first so that the auto-enabled item is enabled before its action is triggered.
    bars.bar.enableMenuItems();
    log.clear();
    bars.item("ViewlastSleep").action()->trigger();
    EXPECT_EQ(log, (Log{"window.viewLastSleep"})) << "choosing the item dispatches its name";
}

TEST_F(MenuFixture, EnablingPassRunsBeforeAMenuShows)
{
    // Disabled beforehand. exportable defaults to true, so only a pass run by popup() can enable
    // it again.
    bars.item("FileExport").setEnabled(false);
    QMenu* file = bars.item("FileMenu").menu();
    file->popup(window->mapToGlobal(QPoint(10, 10)));
    // The pass has already run by the time popup() returns.
    EXPECT_EQ(log, (Log{"app.EnableMenuItems", "window.EnableMenuItems", "control.EnableMenuItems"}));
    EXPECT_TRUE(bars.item("FileExport").Enabled());
    file->hide();
}

TEST_F(MenuFixture, EnablingPassRunsBeforeAShortcutFires)
{
    struct Case {
        const char* name;
        Qt::Key key;
        bool exportable;
        Log expected;
    };
    // Every shortcut press logs the full pass first. The handler name follows only when the pass
    // left the item enabled.
    const Log pass{"app.EnableMenuItems", "window.EnableMenuItems", "control.EnableMenuItems"};
    const auto then = [&](const char* handler) {
        Log expected = pass;
        expected.push_back(handler);
        return expected;
    };
    const Case cases[] = {
        {"enabled by the window", Qt::Key_E, true, then("window.FileExport")},
        {"left disabled by the window", Qt::Key_E, false, pass},
        {"enabled by a control", Qt::Key_Plus, true, then("control.ViewZoomIn")},
        {"auto-enabled", Qt::Key_L, true, then("window.viewLastSleep")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first disables the three items, so only the pass run by the key press can
        // enable them.
        for (const char* name : {"FileExport", "ViewZoomIn", "ViewlastSleep"})
            bars.item(name).setEnabled(false);
        window->exportable = c.exportable;
        log.clear();
        // Control stands for "Cmd" in the bar's shortcut text, and Key_Plus matches "Cmd++".
        QTest::keyClick(window.data(), c.key, Qt::ControlModifier);
        EXPECT_EQ(log, c.expected);
    }
}

}
