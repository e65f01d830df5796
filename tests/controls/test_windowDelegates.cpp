/*
 * Tests NSWindowDelegates, which maps windows to delegate objects in a shared forwarding map. It
 * turns window-system events and direct calls into the delegate's NSWindow callbacks. A recording
 * delegate logs each callback with the window's address in hex, and it can answer sheet positions
 * and full-screen options or throw. Qt's message handler is redirected into a list so tests can
 * check what is logged. A manual clock drives the timed parts, such as the pause that separates
 * live move and resize gestures.
 */
#include "controls/integration/NSWindowDelegates.h"

#include "bridge/nsSystem.h"
#include "fw/Scheduler.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/Window.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

// Records every callback as "<name> <window>"; answers sheets and options as told.
class RecordingWindowDelegate : public QObject, public NSWindowDelegates::NSWindowDelegate {
public:
    // Each entry is the event name and the window key in hex, the same text the fixture's call()
    // builds.
    QStringList calls;
    // When set, this replaces the proposed sheet rectangle; otherwise the proposal stays.
    std::optional<Foundation::NSRect> sheetRect;
    // OR-ed into the proposed presentation options.
    quint64 addOptions = 0;
    bool throws = false;

    QString name(quintptr window) const { return QString::number(window, 16); }
    void record(const char* event, quintptr window)
    {
        calls << QString::fromLatin1(event) + QLatin1Char(' ') + name(window);
        // Throws after recording, so the failing call still shows in the list.
        if (throws)
            throw std::runtime_error("delegate failed");
    }
    void NSWindow_didChangeOcclusionState(quintptr w) override { record("occlusion", w); }
    void NSWindow_didChangeScreen(quintptr w) override { record("screen", w); }
    void NSWindow_willEnterFullScreen(quintptr w) override { record("enterFullScreen", w); }
    void NSWindow_willExitFullScreen(quintptr w) override { record("exitFullScreen", w); }
    void NSWindow_willMove(quintptr w) override { record("move", w); }
    void NSWindow_willStartLiveResize(quintptr w) override { record("liveResize", w); }
    void NSWindow_willPositionSheetUsingRect(quintptr w, quintptr, Foundation::NSRect& rect) override
    {
        record("sheet", w);
        if (sheetRect)
            rect = *sheetRect;
    }
    void NSWindow_willUseFullScreenPresentationOptions(quintptr w, quint64& options) override
    {
        record("options", w);
        options |= addOptions;
    }
    void NSWindow_newWindowForTab(quintptr w) override { record("newTab", w); }
};

// Target of the redirected Qt message handler; it is null when no test is collecting.
QStringList* gDelegateLog = nullptr;
void collectDelegateLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (gDelegateLog)
        gDelegateLog->append(text);
}

// The tests pass a window's address as its key to the delegate functions.
quintptr keyOf(const QWidget* window)
{
    return reinterpret_cast<quintptr>(window);
}

class WindowDelegates : public testing::Test {
protected:
    void SetUp() override
    {
        // Called in every test; the init test shows that a repeated call keeps the existing map
        // and its registrations.
        NSWindowDelegates::init();
        gDelegateLog = &log;
        // Messages go to the log list so a test can check that nothing, or exactly the expected
        // text, was logged.
        previousHandler_ = qInstallMessageHandler(collectDelegateLog);
        window = fw::Window::create<fw::Window>();
        window->resize(300, 200);
        delegate = std::make_unique<RecordingWindowDelegate>();
        NSWindowDelegates::registerDelegateForWindow(delegate.get(), window);
        // Expected entries use the same hex name that the delegate records.
        self = delegate->name(keyOf(window));
    }
    void TearDown() override
    {
        // While the window still exists, the delegate's registration is removed before the window
        // is deleted.
        if (window)
            NSWindowDelegates::forwardingMap->unregisterViaWeakRef(delegate.get());
        delete window.data();
        NSWindowDelegates::forwardingMap->unregisterViaWeakRef(nullptr);
        // The previous handler is restored before the log list stops being a target.
        qInstallMessageHandler(previousHandler_);
        gDelegateLog = nullptr;
    }
    // The callbacks since the last call, once the window system's events are in.
    QStringList taken()
    {
        // Events are processed first so that callbacks queued by the window system are in the list
        // before it is emptied.
        QCoreApplication::processEvents();
        return std::exchange(delegate->calls, {});
    }
    QString call(const char* event) const { return QString::fromLatin1(event) + QLatin1Char(' ') + self; }

    fw::ManualClock clock;
    QStringList log;
    QPointer<fw::Window> window;
    std::unique_ptr<RecordingWindowDelegate> delegate;
    QString self;

private:
    QtMessageHandler previousHandler_ = nullptr;
};

TEST(WindowDelegatesInit, InstallsOnceAndSaysThereAreNoWindowTabs)
{
    QStringList lines;
    gDelegateLog = &lines;
    QtMessageHandler previous = qInstallMessageHandler(collectDelegateLog);
    // The install message is expected only if this test made the first init; if an earlier test
    // made the map, the message was logged then.
    const bool first = !NSWindowDelegates::forwardingMap;
    NSWindowDelegates::init();
    NSObjectToHostMap* map = NSWindowDelegates::forwardingMap.get();
    QObject holder;
    fw::Window* window = fw::Window::create<fw::Window>();
    map->register_(window, &holder);
    // A second init must keep the same map and the registration made in between.
    NSWindowDelegates::init();
    qInstallMessageHandler(previous);
    gDelegateLog = nullptr;

    EXPECT_EQ(NSWindowDelegates::forwardingMap.get(), map);
    EXPECT_TRUE(map->lookup(window).has_value());
    if (first)
        EXPECT_EQ(lines, QStringList{QStringLiteral("NSWindowDelegates.init windowTabbing not available on this system: ")
                                     + ns::ProcessInfo::current()->operatingSystemVersionString()});
    // Unregistering before deletion leaves the shared map without this window.
    map->unregister(window);
    delete window;
}

TEST_F(WindowDelegates, TheWindowsOwnEventsReachItsDelegate)
{
    window->show();
    QCoreApplication::processEvents();
    // The clock is advanced before the occlusion change from showing the window is read.
    clock.advance(1000);
    EXPECT_EQ(taken(), QStringList{call("occlusion")});
    EXPECT_TRUE(NSWindowDelegates::isVisibleOnScreen(*window));

    window->showFullScreen();
    // Only the full-screen entries are compared, since a full-screen switch may bring other
    // callbacks too.
    EXPECT_EQ(taken().filter(QStringLiteral("FullScreen")), QStringList{call("enterFullScreen")});
    window->showNormal();
    EXPECT_EQ(taken().filter(QStringLiteral("FullScreen")), QStringList{call("exitFullScreen")});

    // screenChanged is emitted by hand, and the delegate receives exactly one screen callback for
    // it.
    emit window->windowHandle()->screenChanged(QGuiApplication::primaryScreen());
    EXPECT_EQ(taken(), QStringList{call("screen")});

    window->hide();
    EXPECT_EQ(taken(), QStringList{call("occlusion")});
    EXPECT_FALSE(NSWindowDelegates::isVisibleOnScreen(*window));
}

TEST_F(WindowDelegates, AMoveOrResizeStartsAGestureOnlyAfterAPause)
{
    window->show();
    QCoreApplication::processEvents();
    clock.advance(1000);
    delegate->calls.clear();
    // Three moves and resizes 100 ms apart form one gesture, giving one move and one live-resize
    // callback.
    for (int step = 1; step <= 3; ++step) {
        window->move(window->pos() + QPoint(5, 0));
        window->resize(window->size() + QSize(5, 0));
        QCoreApplication::processEvents();
        clock.advance(100);
    }
    EXPECT_EQ(delegate->calls, (QStringList{call("move"), call("liveResize")}));
    // After a pause of kLiveGestureGapMs, the next resize starts a new gesture and brings a second
    // live-resize callback.
    clock.advance(NSWindowDelegates::kLiveGestureGapMs);
    window->resize(window->size() + QSize(5, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->calls.size(), 3);
    EXPECT_EQ(delegate->calls.last(), call("liveResize"));
}

TEST_F(WindowDelegates, AnswersComeFromTheDelegateOrStayAsProposed)
{
    const Foundation::NSRect proposed = Foundation::NSMakeRect(10.25, 20.5, 300, 120);
    // An address eight bytes past the window has no delegate, so both proposals come back
    // unchanged; the registered delegate with no rectangle set also keeps the proposal.
    const quintptr other = keyOf(window) + 8;
    EXPECT_EQ(NSWindowDelegates::windowWillPositionSheetUsingRect(other, 0, proposed), proposed);
    EXPECT_EQ(NSWindowDelegates::windowWillUseFullScreenPresentationOptions(other, 0x404), 0x404u);
    EXPECT_EQ(NSWindowDelegates::windowWillPositionSheetUsingRect(keyOf(window), 0, proposed), proposed);

    delegate->sheetRect = Foundation::NSMakeRect(1, 2, 3, 4);
    // With answers set, the rectangle is replaced and the options gain 0x1: 0x404 | 0x1 = 0x405.
    delegate->addOptions = 0x1;
    EXPECT_EQ(NSWindowDelegates::windowWillPositionSheetUsingRect(keyOf(window), 0, proposed),
              Foundation::NSMakeRect(1, 2, 3, 4));
    EXPECT_EQ(NSWindowDelegates::windowWillUseFullScreenPresentationOptions(keyOf(window), 0x404), 0x405u);

    // A failing delegate goes to the exception report; the proposal stands.
    std::exception_ptr reported;
    fw::setUnhandledExceptionHandler([&](std::exception_ptr e) { reported = e; });
    // The throw goes to the unhandled-exception handler, the proposal is returned and nothing is
    // logged.
    delegate->throws = true;
    delegate->sheetRect.reset();
    EXPECT_EQ(NSWindowDelegates::windowWillPositionSheetUsingRect(keyOf(window), 0, proposed), proposed);
    fw::setUnhandledExceptionHandler(nullptr);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(WindowDelegates, ASheetIsPlacedWhereTheDelegateSays)
{
    window->move(100, 100);
    window->show();
    QWidget sheet(window, Qt::Sheet);
    sheet.resize(120, 60);
    // Without a delegate rectangle, the sheet's top sits at the window's client top and the sheet
    // is centred on the window frame.
    ASSERT_TRUE(fw::DialogHost::placeSheet(*window, sheet));
    EXPECT_EQ(sheet.geometry().top(), window->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(sheet.geometry().center().x(), window->frameGeometry().center().x());

    // The delegate's rectangle becomes the sheet geometry exactly as given.
    delegate->sheetRect = Foundation::NSMakeRect(150, 170, 120, 60);
    ASSERT_TRUE(fw::DialogHost::placeSheet(*window, sheet));
    EXPECT_EQ(sheet.geometry(), QRect(150, 170, 120, 60));
    EXPECT_EQ(delegate->calls.filter(QStringLiteral("sheet")).size(), 2);
}

TEST_F(WindowDelegates, UnknownNamesAndObjectsAreLogged)
{
    // A notification name that is not handled, and an object that is neither a window nor one of
    // its widgets, are each logged once and reach no delegate.
    NSWindowDelegates::windowEventWithNotification(keyOf(window), QStringLiteral("NSWindowDidMiniaturizeNotification"));
    QObject stranger;
    stranger.setObjectName(QStringLiteral("timer"));
    NSWindowDelegates::windowNewWindowForTab(&stranger);
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral("NSWindowDelegates.windowEventWithNotification unhandled notification: "
                                      "\"NSWindowDidMiniaturizeNotification\"."),
                       QStringLiteral("NSWindowDelegates.windowNewWindowForTab unknown object type: QObject \"timer\"")}));
    EXPECT_TRUE(delegate->calls.isEmpty());

    // A widget of the window stands for its window.
    QWidget child(window);
    NSWindowDelegates::windowNewWindowForTab(&child);
    EXPECT_EQ(delegate->calls, QStringList{call("newTab")});
}

TEST_F(WindowDelegates, RegistrationsAreWeakAndTheFirstAnswers)
{
    RecordingWindowDelegate second;
    // A second delegate registered for the same window does not replace the first, and events keep
    // going to the first.
    NSWindowDelegates::registerDelegateForWindow(&second, window);
    NSWindowDelegates::windowEventWithNotification(keyOf(window), QStringLiteral("NSWindowWillMoveNotification"));
    EXPECT_EQ(delegate->calls.size(), 1);
    EXPECT_TRUE(second.calls.isEmpty());

    NSWindowDelegates::unregisterWindow(window);
    NSWindowDelegates::windowEventWithNotification(keyOf(window), QStringLiteral("NSWindowWillMoveNotification"));
    EXPECT_EQ(delegate->calls.size(), 2);

    // A delegate that has gone counts as none, quietly.
    delegate.reset();
    NSWindowDelegates::windowEventWithNotification(keyOf(window), QStringLiteral("NSWindowWillMoveNotification"));
    // With the delegate destroyed, the notification is dropped and the options come back as
    // passed, with nothing logged.
    EXPECT_EQ(NSWindowDelegates::windowWillUseFullScreenPresentationOptions(keyOf(window), 7), 7u);
    EXPECT_TRUE(log.isEmpty());

    // A null window is refused with NilObjectException both when registering and when
    // unregistering.
    EXPECT_THROW(NSWindowDelegates::registerDelegateForWindow(&second, nullptr), ns::NilObjectException);
    EXPECT_THROW(NSWindowDelegates::unregisterWindow(nullptr), ns::NilObjectException);
}

}
