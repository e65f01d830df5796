/*
 * Tests fw::Window's lifecycle and layout through subclasses that log their calls. Creating a
 * window runs AddMenuHandlers and Open on the window and on each control. Closing asks CancelClose
 * and then runs Close on the window and its controls. Application::Quit asks the application first
 * and then each window. Further tests cover edges locked to the window's size, controls inside
 * containers, content pushed down by the menu bar and toolbar, Resized, KeyDown key text and
 * implicitInstance. Each test closes its windows and flushes deferred deletes, so no window
 * outlives its Log.
 */
#include "fw/ui/Application.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/Window.h"
#include "UiTest.h"

#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// close() only schedules deletion. This delivers the pending DeferredDelete events, so the windows
// are gone and their QPointers are null.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct LoggingControl : fw::Canvas {
    LoggingControl(QWidget* parent, std::string name, Log& log) : fw::Canvas(parent), name(std::move(name)), log(log)
    {
    }
    void AddMenuHandlers(fw::Window&) override { log.push_back(name + ".AddMenuHandlers"); }
    void Open() override { log.push_back(name + ".Open"); }
    void Close() override { log.push_back(name + ".Close"); }
    std::string name;
    Log& log;
};

struct LoggingWindow : fw::Window {
    explicit LoggingWindow(Log& log) : log(log)
    {
        resize(400, 300);
        // Two controls sit directly in the window and one inside a plain QWidget. The log shows
        // that the nested control is still reached, in creation order.
        new LoggingControl(this, "first", log);
        auto* box = new QWidget(this);
        new LoggingControl(box, "nested", log);
        new LoggingControl(this, "last", log);
    }
    void AddMenuHandlers() override { log.push_back("window.AddMenuHandlers"); }
    void Open() override { log.push_back("window.Open"); }
    void Close() override { log.push_back("window.Close"); }
    bool CancelClose(bool appQuitting) override
    {
        log.push_back(std::string("window.CancelClose ") + (appQuitting ? "quitting" : "not quitting"));
        // Returning true cancels the close.
        return veto;
    }
    void Resized() override { log.push_back("window.Resized"); }
    bool KeyDown(const QString& key) override
    {
        keys.push_back(key);
        return true;
    }
    Log& log;
    bool veto = false;
    std::vector<QString> keys;
};

TEST(Window, ControlsOpenInCreationOrderBeforeTheirWindow)
{
    Log log;
    QPointer<LoggingWindow> window = fw::Window::create<LoggingWindow>(log);
    // The window's AddMenuHandlers comes first. Each control then gets AddMenuHandlers immediately
    // followed by Open, and window.Open comes last.
    EXPECT_EQ(log, (Log{"window.AddMenuHandlers", "first.AddMenuHandlers", "first.Open", "nested.AddMenuHandlers",
                        "nested.Open", "last.AddMenuHandlers", "last.Open", "window.Open"}));
    EXPECT_TRUE(window->isOpen());
    EXPECT_FALSE(window->isVisible()) << "a created window waits to be shown";

    log.clear();
    new LoggingControl(window, "added", log);
    // A second run reaches only the control added after creation; the earlier controls are not
    // opened again.
    window->runOpenEvents();
    EXPECT_EQ(log, (Log{"added.AddMenuHandlers", "added.Open"})) << "a second pass opens only new controls";
    window->close();
    flushDeletes();
}

TEST(Window, CancelCloseDecidesWhetherTheWindowCloses)
{
    struct Case {
        bool veto;
        Log expected;
        bool stillThere;
    };
    const Case cases[] = {
        {true, {"window.CancelClose not quitting"}, true},
        {false,
         {"window.CancelClose not quitting", "window.Close", "first.Close", "nested.Close", "last.Close"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.veto ? "veto" : "no veto");
        Log log;
        QPointer<LoggingWindow> window = fw::Window::create<LoggingWindow>(log);
        window->show();
        window->veto = c.veto;
        log.clear();
        // close() returns false when CancelClose refuses. No quit is under way, so the window is
        // told "not quitting".
        EXPECT_EQ(window->close(), !c.veto);
        flushDeletes();
        // When the close goes ahead, Close runs on the window first and then on its controls in
        // creation order.
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(!window.isNull(), c.stillThere) << "a closed window is gone";
        if (window) {
            // A vetoed window stays open, so the test clears the veto and closes it again.
            window->veto = false;
            window->close();
            flushDeletes();
        }
    }
}

struct QuittingApplication : fw::Application {
    explicit QuittingApplication(Log& log) : log(log) {}
    bool CancelClose() override
    {
        log.push_back("app.CancelClose");
        return veto;
    }
    void Close() override { log.push_back("app.Close"); }
    Log& log;
    bool veto = false;
};

TEST(Application, QuitAsksTheApplicationThenEveryWindow)
{
    struct Case {
        const char* name;
        bool appVeto;
        bool windowVeto;
        Log expected;
        bool quits;
    };
    const Case cases[] = {
        {"application refuses", true, false, {"app.CancelClose"}, false},
        {"window refuses", false, true, {"app.CancelClose", "window.CancelClose quitting"}, false},
        {"all agree",
         false,
         false,
         {"app.CancelClose", "window.CancelClose quitting", "window.Close", "first.Close", "nested.Close",
          "last.Close", "app.Close"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        QuittingApplication application(log);
        application.veto = c.appVeto;
        QPointer<LoggingWindow> window = fw::Window::create<LoggingWindow>(log);
        window->veto = c.windowVeto;
        log.clear();
        // A veto from the application stops the quit before any window is asked. A veto from a
        // window stops it before any Close. When all agree, the window and its controls close
        // before app.Close.
        EXPECT_EQ(application.Quit(), c.quits);
        EXPECT_FALSE(application.quitting() && !c.quits) << "a refused quit leaves the application running";
        EXPECT_EQ(log, c.expected);
        flushDeletes();
        if (window) {
            window->veto = false;
            window->close();
            flushDeletes();
        }
    }
}

TEST(Window, LockedEdgesFollowTheParentsSize)
{
    struct Case {
        const char* name;
        bool left, top, right, bottom;
        QRect expected;  // after the window grows by 100 × 60
    };
    // The window grows from 400 × 300 to 500 × 360. A locked right edge keeps its distance from
    // the window's right side: with the left edge also locked the width goes from 100 to 200, and
    // alone the control moves from x 10 to 110. The bottom works the same way: the height goes
    // from 50 to 110, or the top from 20 to 80. With no locks at all the control stays where it
    // was.
    const Case cases[] = {
        {"left and top", true, true, false, false, QRect(10, 20, 100, 50)},
        {"left and right", true, true, true, false, QRect(10, 20, 200, 50)},
        {"right only", false, true, true, false, QRect(110, 20, 100, 50)},
        {"top and bottom", true, true, false, true, QRect(10, 20, 100, 110)},
        {"bottom only", true, false, false, true, QRect(10, 80, 100, 50)},
        {"all four", true, true, true, true, QRect(10, 20, 200, 110)},
        {"none", false, false, false, false, QRect(10, 20, 100, 50)},
    };
    Log log;
    QPointer<fw::Window> window = fw::Window::create<fw::Window>();
    window->resize(400, 300);
    window->show();
    std::vector<LoggingControl*> controls;
    for (const Case& c : cases) {
        auto* control = new LoggingControl(window, c.name, log);
        control->setBounds(10, 20, 100, 50);
        control->setLocks(c.left, c.top, c.right, c.bottom);
        controls.push_back(control);
    }
    window->resize(500, 360);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const fw::Control& control = *controls[i];
        EXPECT_EQ(QRect(control.Left(), control.Top(), control.Width(), control.Height()), cases[i].expected);
    }
    window->resize(400, 300);
    // controls[5] is the "all four" case, whose width returns from 200 to 100.
    EXPECT_EQ(controls[5]->Width(), 100) << "shrinking gives the space back";
    window->close();
    flushDeletes();
}

TEST(Window, ControlsInsideContainersUseWindowCoordinates)
{
    Log log;
    QPointer<fw::Window> window = fw::Window::create<fw::Window>();
    window->resize(400, 300);
    window->show();
    auto* container = new LoggingControl(window, "container", log);
    container->setBounds(50, 40, 200, 100);
    container->setLocks(true, true, true, true);
    auto* child = new LoggingControl(container, "child", log);
    // Bounds are given in window coordinates. The container sits at (50, 40), so the child's Qt
    // position inside it is (10, 10).
    child->setBounds(60, 50, 30, 20);
    child->setLocks(false, true, true, false);
    EXPECT_EQ(child->pos(), QPoint(10, 10));
    EXPECT_EQ(child->Left(), 60);
    EXPECT_EQ(child->Top(), 50);
    EXPECT_EQ(child->TrueWindow(), window);

    // The container, locked on all sides, widens from 200 to 250. The child is locked top and
    // right and keeps its 160-pixel gap from the container's right edge (250 − 90), so its left
    // goes from 60 to 110.
    window->resize(450, 300);
    EXPECT_EQ(container->Width(), 250);
    EXPECT_EQ(child->Left(), 110) << "the child keeps its distance to the container's right edge";
    window->close();
    flushDeletes();
}

TEST(Window, MenuBarPushesWindowCoordinatesDown)
{
    Log log;
    fw::MainMenuBar bar;
    bar.addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File")).addItem(QStringLiteral("FileClose"),
                                                                            QStringLiteral("Close"));
    QPointer<fw::Window> window = fw::Window::create<fw::Window>();
    window->resize(400, 300);
    window->setMenuBar(&bar);
    auto* control = new LoggingControl(window, "control", log);
    control->setBounds(0, 0, 50, 50);
    window->show();
    const int barHeight = window->findChild<QMenuBar*>()->height();
    EXPECT_GT(barHeight, 0);
    // The content origin starts below the menu bar. The control's Qt position moves down with it,
    // while its window Top() stays 0.
    EXPECT_EQ(window->contentOrigin(), QPoint(0, barHeight));
    EXPECT_EQ(control->pos(), QPoint(0, barHeight));
    EXPECT_EQ(control->Top(), 0);
    uitest::saveScreenshot(*window, QStringLiteral("fw-ui-window-menubar"));
    window->close();
    flushDeletes();
}

TEST(Window, ToolbarLiesBetweenMenuBarAndContent)
{
    Log log;
    fw::MainMenuBar bar;
    bar.addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    QPointer<fw::Window> window = fw::Window::create<fw::Window>();
    window->resize(400, 300);
    window->setMenuBar(&bar);
    auto* toolbar = new QToolBar(window);
    toolbar->setFixedHeight(30);
    window->setToolbar(toolbar);
    auto* control = new LoggingControl(window, "control", log);
    control->setBounds(0, 0, 50, 50);
    window->show();
    const int barHeight = window->findChild<QMenuBar*>()->height();
    // The toolbar spans the full 400-pixel width directly under the menu bar, and content starts
    // 30 pixels lower.
    EXPECT_EQ(toolbar->geometry(), QRect(0, barHeight, 400, 30));
    EXPECT_EQ(window->contentOrigin(), QPoint(0, barHeight + 30));
    EXPECT_EQ(control->pos(), QPoint(0, barHeight + 30));
    EXPECT_EQ(control->Top(), 0);
    window->close();
    flushDeletes();
}

TEST(Window, ResizedFollowsTheFirstShow)
{
    Log log;
    QPointer<LoggingWindow> window = fw::Window::create<LoggingWindow>(log);
    window->show();
    // Waits for the window to be exposed so that the resizes from showing it are logged before the
    // log is cleared. Only the later resize is then counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    log.clear();
    window->resize(500, 400);
    EXPECT_EQ(log, (Log{"window.Resized"}));
    window->close();
    flushDeletes();
}

TEST(Window, KeyDownReceivesTheFrameworksKeyText)
{
    struct Case {
        Qt::Key key;
        QString expected;
    };
    // The expected key text is a lower-case letter for an unshifted letter key, and one fixed
    // control character for each special key.
    const Case cases[] = {
        {Qt::Key_A, QStringLiteral("a")},   {Qt::Key_Home, QString(QChar(1))},  {Qt::Key_End, QString(QChar(4))},
        {Qt::Key_Up, QString(QChar(30))},   {Qt::Key_Down, QString(QChar(31))}, {Qt::Key_Left, QString(QChar(28))},
        {Qt::Key_Return, QString(QChar(13))}, {Qt::Key_Escape, QString(QChar(27))},
    };
    Log log;
    QPointer<LoggingWindow> window = fw::Window::create<LoggingWindow>(log);
    window->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        window->keys.clear();
        QTest::keyClick(window.data(), c.key);
        // Each key click must reach KeyDown exactly once.
        ASSERT_EQ(window->keys.size(), 1u);
        EXPECT_EQ(window->keys.front(), c.expected);
    }
    window->close();
    flushDeletes();
}

struct ToolWindow : fw::Window {};

TEST(Window, ImplicitInstanceIsTheOpenWindowOfItsClass)
{
    // With no open ToolWindow, implicitInstance creates and opens a hidden one. It returns that
    // same window while it stays open, and a new one once the first has been closed and deleted.
    QPointer<ToolWindow> first = fw::Window::implicitInstance<ToolWindow>();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isOpen());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(fw::Window::implicitInstance<ToolWindow>(), first.data());
    first->close();
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    QPointer<ToolWindow> second = fw::Window::implicitInstance<ToolWindow>();
    EXPECT_TRUE(second);
    second->close();
    flushDeletes();
}

}
