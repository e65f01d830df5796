/*
 * Exercises the KIV helpers for appearance, window lookup, recent and window menus, popup
 * selection and row drawing against real fw windows and Qt widgets. The tests share process-wide
 * state: the DesktopSettings singleton, the notification center, user defaults and the
 * recent-documents list. So most tests set the colour scheme or reset that state before relying on
 * it. Timed behaviour is driven by fw::ManualClock, whose advance calls let scheduled work run.
 * Closed windows are checked through QPointer only after deferred deletes are flushed. Menus are
 * driven by emitting aboutToShow and triggering their QActions directly.
 */
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVControls.h"
#include "kit/ui/KIVDrawing.h"
#include "kit/ui/KIVMenus.h"
#include "kit/ui/KIVWindowHelpers.h"

#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Scheduler.h"
#include "fw/ui/Application.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/Label.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/PopupMenu.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/TextArea.h"
#include "fw/ui/Window.h"
#include "support/TempHome.h"
#include "support/LogLines.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {


// Collects the name of every notification it receives, in arrival order, so a test can count how
// many were posted.
class RecordingListener : public QObject, public klNotificationListener {
public:
    void notificationReceived(const QString& name, const QVariant&, const QVariant&) override { names << name; }
    QStringList names;
};

class RecordingApplication : public fw::Application {
public:
    // Records the absolute path of each file the menus ask the application to open, instead of
    // opening it.
    void OpenDocument(const QFileInfo& file) override { opened << file.absoluteFilePath(); }
    QStringList opened;
};

class RefusingWindow : public fw::Window {
public:
    // Lets a test decide per window whether a close is refused; `refuse` starts false, so the
    // window closes unless a test flips it.
    bool CancelClose(bool) override { return refuse; }
    bool refuse = false;
};

// Creates an empty file at path, truncating any existing one, and fails the calling test if it
// cannot be opened for writing.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(KIVAppearance, ToggleThemeRoundTripAndTheApplicationFollowsTheScheme)
{
    fw::ManualClock clock;
    // The notification center is process-wide, so it is reset here so that listeners from other
    // tests don't add names.
    klNotificationCenter::resetForTesting();
    RecordingListener listener;
    klNotificationCenter::listen(&listener, {QStringLiteral("app.appearanceChanged")});
    KIV::DesktopSettings& desktop = KIV::DesktopSettings::instance();
    desktop.setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersLight);
    // Appearance is pinned to the scheme set through DesktopSettings, so the test controls it
    // directly.
    KIV::followDesktopAppearance(false);

    auto* window = fw::Window::create<fw::Window>();
    auto* label = new fw::Label(window);
    EXPECT_FALSE(KIV::isDark(*window));
    EXPECT_FALSE(KIV::isDark(*label));

    desktop.setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersDark);
    // The second identical setting must not post again: after the clock runs, the listener holds
    // exactly one name.
    desktop.setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersDark);
    EXPECT_TRUE(KIV::applicationIsDark());
    EXPECT_TRUE(KIV::isDark(*label));
    // Advancing the manual clock lets any scheduled posting run before the listener's names are
    // checked.
    clock.advance(5);
    EXPECT_EQ(listener.names, QStringList{QStringLiteral("app.appearanceChanged")});

    // A window with its own appearance keeps it when the application's changes.
    KIV::toggleTheme(*window);
    // Toggling while the application is dark gives the window light, and the label inherits its
    // window's appearance rather than the application's.
    EXPECT_FALSE(KIV::isDark(*window));
    EXPECT_FALSE(KIV::isDark(*label));
    // The application goes light here while the window keeps its own light setting; the next
    // toggle makes the window dark against a light application.
    desktop.setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersLight);
    KIV::toggleTheme(*window);
    EXPECT_TRUE(KIV::isDark(*window));
    EXPECT_TRUE(KIV::isDark(*label));
    EXPECT_FALSE(KIV::applicationIsDark());
    clock.advance(5);
    // Two postings in total, one for each application-wide change (dark, then light); the two
    // toggleTheme calls add none.
    EXPECT_EQ(listener.names.size(), 2);
    delete window;
}

TEST(KIVAppearance, AnimationUseFollowsTheDesktopAndTheUserDefault)
{
    // TempHome isolates user defaults, so the setBool calls below land in a throwaway home.
    testsupport::TempHome home;
    ns::UserDefaults* defaults = ns::UserDefaults::standardUserDefaults();
    struct Case {
        std::optional<bool> desktopAnimates;
        bool disabledByUser;
        bool expected;
    };
    // An unknown desktop setting counts as animating unless the user disabled it; an explicit
    // desktop false wins whatever the user default is.
    const Case cases[] = {{std::nullopt, false, true}, {true, false, true}, {false, false, false},
                          {std::nullopt, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desktopAnimates.value_or(-1) << " " << c.disabledByUser);
        KIV::DesktopSettings::instance().setAnimationsEnabled(c.desktopAnimates);
        defaults->setBool(c.disabledByUser, QStringLiteral("animationDisabledForThisApplication"));
        EXPECT_EQ(KIV::animationUse(), c.expected);
    }
    // Both settings are put back, because DesktopSettings and the defaults outlive this test.
    KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
    defaults->removeObjectForKey(QStringLiteral("animationDisabledForThisApplication"));
}

TEST(KIVWindowHelpers, ShowWhenReadyShowsOneMillisecondLater)
{
    fw::ManualClock clock;
    QPointer<fw::Window> window = fw::Window::create<fw::Window>();
    window->show();
    // showWhenReady hides an already shown window and re-shows it once the clock has advanced one
    // millisecond.
    KIV::showWhenReady(*window);
    EXPECT_FALSE(window->isVisible());
    clock.advance(1);
    EXPECT_TRUE(window->isVisible());

    // With a sheet open it is shown at once.
    window->hide();
    // A visible child with the Qt::Sheet flag makes showWhenReady show the window at once instead
    // of waiting for the clock.
    auto* sheet = new QWidget(window, Qt::Sheet);
    sheet->show();
    KIV::showWhenReady(*window);
    EXPECT_TRUE(window->isVisible());
    delete window;
}

TEST(KIVWindowHelpers, FindWindowForFileByDocumentOrRepresentedFile)
{
    testsupport::TempHome home;
    const QString withDocument = home.path() + QStringLiteral("/night.sleepEvent");
    const QString represented = home.path() + QStringLiteral("/week.sleepEvent");
    touch(withDocument);
    auto* first = fw::Window::create<fw::Window>();
    auto* second = fw::Window::create<fw::Window>();
    // The first window is tied to a document built from the file; the second only has a
    // represented file path and no document.
    const ns::Ref<ns::Document> document = KIV::NSDocumentCreateFromFolderItem(QFileInfo(withDocument));
    KIV::setNSDocument(*first, document.get());
    second->setWindowFilePath(represented);

    // Setting the document also titles the window with the file name alone, without the folder.
    EXPECT_EQ(first->windowTitle(), QStringLiteral("night.sleepEvent"));
    EXPECT_EQ(KIV::representedFolderitem(*first)->absoluteFilePath(), withDocument);
    // The lookup matches a window either by its document's file or by its windowFilePath; a path
    // matching neither yields nullptr.
    EXPECT_EQ(KIV::findWindowForFile(kit::application(), QFileInfo(withDocument)), first);
    EXPECT_EQ(KIV::findWindowForFile(kit::application(), QFileInfo(represented)), second);
    EXPECT_EQ(KIV::findWindowForFile(kit::application(), QFileInfo(home.path() + QStringLiteral("/other"))),
              nullptr);
    // With no folder item, no document is created, so the returned Ref converts to false.
    EXPECT_FALSE(KIV::NSDocumentCreateFromFolderItem(std::nullopt));

    // The document follows its file when it is renamed.
    const QString renamed = home.path() + QStringLiteral("/renamed.sleepEvent");
    ASSERT_TRUE(QFile::rename(withDocument, renamed));
    EXPECT_EQ(KIV::findWindowForFile(kit::application(), QFileInfo(renamed)), first);
    delete first;
    delete second;
}

TEST(KIVMenus, OpenRecentListsRecentFilesNewestFirst)
{
    testsupport::TempHome home;
    RecordingApplication application;
    // The recent list is process-wide and must start empty for the counts below.
    KIV::clearRecentDocuments();
    fw::MainMenuBar bar;
    fw::MenuItem& file = bar.addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    fw::MenuItem& openRecent = file.addItem(QStringLiteral("FileOpenRecent"), QStringLiteral("Open Recent"));
    KIV::makeOpenRecent(openRecent);
    QMenu* recent = openRecent.action()->menu();
    ASSERT_NE(recent, nullptr);
    // Reads the recent submenu as captions, with "-" for separators, so its layout compares as one
    // list.
    const auto captions = [recent] {
        QStringList texts;
        for (const QAction* action : recent->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };

    // Adds night0 to night11 in order, so night11 is the newest.
    for (int n = 0; n < 12; ++n) {
        const QString path = home.path() + QStringLiteral("/night%1.sleepEvent").arg(n);
        touch(path);
        KIV::NSDocumentAddToRecentItems(KIV::NSDocumentCreateFromFolderItem(QFileInfo(path)).get());
    }
    // Noting night5 again moves it to the front rather than adding a duplicate.
    KIV::noteRecentDocument(home.path() + QStringLiteral("/night5.sleepEvent"));
    // The deleted night9 stays in recentDocumentPaths but is left out of the menu when it is
    // rebuilt.
    QFile::remove(home.path() + QStringLiteral("/night9.sleepEvent"));
    recent->aboutToShow();
    // The list is capped at 10: night5, night11, night10, night9, night8, night7, night6, night4,
    // night3 and night2. night1 and night0 fall off, and night9's file no longer exists, so the
    // menu shows 9 files.
    EXPECT_EQ(KIV::recentDocumentPaths().size(), 10);
    const QStringList expected = {"night5.sleepEvent", "night11.sleepEvent", "night10.sleepEvent",
                                  "night8.sleepEvent", "night7.sleepEvent",  "night6.sleepEvent",
                                  "night4.sleepEvent", "night3.sleepEvent",  "night2.sleepEvent",
                                  "-",                 "Clear Menu"};
    EXPECT_EQ(captions(), expected);

    // Index 1 is night11, the entry just below the re-noted night5; triggering it routes its full
    // path to the application's OpenDocument.
    recent->actions().at(1)->trigger();
    EXPECT_EQ(application.opened, QStringList{home.path() + QStringLiteral("/night11.sleepEvent")});

    bar.enableMenuItems();
    EXPECT_TRUE(openRecent.Enabled());
    // The last action is Clear Menu, which empties the list and leaves only the separator and a
    // disabled Clear Menu.
    recent->actions().last()->trigger();
    EXPECT_TRUE(KIV::recentDocumentPaths().isEmpty());
    EXPECT_EQ(captions(), (QStringList{"-", "Clear Menu"}));
    EXPECT_FALSE(recent->actions().last()->isEnabled());
}

TEST(KIVMenus, CloseAllStopsAtARefusalAndTheWindowMenuListsWindows)
{
    RecordingApplication application;
    fw::MainMenuBar bar;
    fw::MenuItem& file = bar.addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    fw::MenuItem& closeAll = file.addItem(QStringLiteral("FileCloseAll"), QStringLiteral("Close All"));
    fw::MenuItem& windowMenu = bar.addMenu(QStringLiteral("WindowMenu"), QStringLiteral("Window"));
    KIV::makeCloseAll(closeAll);
    // The Window menu is rebuilt on aboutToShow from the open windows; Close All acts on those
    // same windows.
    KIV::makeWindowMenu(windowMenu);

    QPointer<RefusingWindow> first = fw::Window::create<RefusingWindow>();
    QPointer<RefusingWindow> second = fw::Window::create<RefusingWindow>();
    QPointer<RefusingWindow> third = fw::Window::create<RefusingWindow>();
    const QList<RefusingWindow*> windows = {first, second, third};
    for (int n = 0; n < 3; ++n) {
        windows[n]->setWindowTitle(QStringLiteral("Window %1").arg(n + 1));
        windows[n]->setMenuBar(&bar);
        windows[n]->show();
    }
    windows[0]->activateWindow();
    // Making Window 1 the active window is what gives it the check mark in the Window menu.
    QApplication::setActiveWindow(windows[0]);

    windowMenu.menu()->aboutToShow();
    QStringList texts;
    QStringList checked;
    for (const QAction* action : windowMenu.menu()->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->isChecked())
            checked << action->text();
    }
    // The first five entries are fixed (Minimize, Zoom, separator, Bring All to Front, separator);
    // the window entries are sorted because their order is not asserted.
    std::sort(texts.begin() + 5, texts.end());
    EXPECT_EQ(texts, (QStringList{"Minimize", "Zoom", "-", "Bring All to Front", "-", "Window 1", "Window 2",
                                  "Window 3"}));
    EXPECT_EQ(checked, QStringList{"Window 1"});

    // Windows close in turn; the one that refuses stops the rest.
    const QList<fw::Window*> order = fw::Window::openWindows();
    QPointer<fw::Window> closesFirst = order[0];
    QPointer<fw::Window> refuses = order[1];
    QPointer<fw::Window> staysOpen = order[2];
    static_cast<RefusingWindow*>(order[1])->refuse = true;

    bar.enableMenuItems();
    EXPECT_TRUE(closeAll.Enabled());
    EXPECT_TRUE(bar.dispatch(QStringLiteral("FileCloseAll")));
    // Closed windows are deleted later, so deferred deletes are flushed before the QPointers are
    // checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closesFirst.isNull());
    ASSERT_FALSE(refuses.isNull());
    EXPECT_TRUE(refuses->isVisible());
    // The third window is still open because Close All stopped at the refusal instead of skipping
    // past it.
    EXPECT_FALSE(staysOpen.isNull());

    static_cast<RefusingWindow*>(refuses.data())->refuse = false;
    // Once the refusal is lifted, a second Close All closes the two remaining windows.
    bar.dispatch(QStringLiteral("FileCloseAll"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull() && second.isNull() && third.isNull());
    bar.enableMenuItems();
    // With no windows left, enableMenuItems disables Close All.
    EXPECT_FALSE(closeAll.Enabled());
}

TEST(KIVMenus, PopUpWithinViewChoosesThroughTheDialogHost)
{
    fw::MainMenuBar bar;
    fw::MenuItem& root = bar.addMenu(QStringLiteral("ScriptMenu"), QStringLiteral("Script"));
    root.addItem(QStringLiteral("ScriptEdit"), QStringLiteral("Edit"));
    fw::MenuItem& more = root.addMenu(QStringLiteral("ScriptMore"), QStringLiteral("More"));
    fw::MenuItem& reveal = more.addItem(QStringLiteral("ScriptReveal"), QStringLiteral("Reveal"));
    fw::MenuItem& empty = bar.addMenu(QStringLiteral("Empty"), QStringLiteral("Empty"));
    auto* window = fw::Window::create<fw::Window>();
    auto* label = new fw::Label(window);

    fw::ScriptedDialogs user;
    fw::DialogAnswer choice;
    choice.choice = QStringLiteral("Reveal");
    // ScriptedDialogs stands between the menu and the user, recording each request and replying
    // with the queued answer.
    user.answer(choice);
    EXPECT_EQ(KIV::popUpWithinView(root, 4, 5, *label, 0), &reveal);
    // The choices are the leaf items in order: the More submenu contributes its Reveal item, not
    // its own caption, and separators are absent.
    EXPECT_EQ(user.last().choices, (QStringList{"Edit", "Reveal"}));
    EXPECT_EQ(KIV::popUpWithinView(root, 4, 5, *label, -1), nullptr);  // dismissed
    EXPECT_EQ(KIV::popUpWithinView(empty, 4, 5, *label, -1), nullptr);
    // Only the two calls on the Script menu reached the dialog host; the empty menu returned
    // nullptr without making a request.
    EXPECT_EQ(user.requests().size(), 2u);
    // lastItem returns the final child of the menu, here the More submenu.
    EXPECT_EQ(&KIV::lastItem(root), &more);
    delete window;
}

TEST(KIVControls, SelectViaTagSelectsOrLogs)
{
    auto* window = fw::Window::create<fw::Window>();
    auto* popup = new fw::PopupMenu(window);
    popup->setObjectName(QStringLiteral("sourcePopup"));
    int changes = 0;
    popup->ChangeHandler = [&changes] { ++changes; };
    // LogLines captures log output during the test so the two messages can be compared.
    LogLines log;

    // With no rows yet, selectViaTag only logs, naming the popup by its objectName.
    KIV::selectViaTag(*popup, 2);
    popup->AddRow(QStringLiteral("Battery"), 1);
    popup->AddRow(QStringLiteral("Adapter"), 2);
    popup->AddRow(QStringLiteral("Also adapter"), 2);
    EXPECT_EQ(popup->ListIndex(), -1);
    // Two rows carry tag 2; the first one (index 1) is chosen.
    KIV::selectViaTag(*popup, 2);
    EXPECT_EQ(popup->ListIndex(), 1);
    // An unknown tag leaves the selection at index 1 and logs the row count; only the successful
    // selection fired ChangeHandler, hence one change.
    KIV::selectViaTag(*popup, 7);
    EXPECT_EQ(popup->ListIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(log.lines(), (QStringList{"KIV.selectViaTag popupmenu sourcePopup has no items.",
                                        "KIV.selectViaTag tag wasn't found in sourcePopup's 3 items."}));
    delete window;
}

TEST(KIVDrawing, AlternatingRowsFillOddRowsWithTheSecondColour)
{
    KIV::DesktopSettings::instance().setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersLight);
    KIV::followDesktopAppearance(false);
    const QPalette palette = QApplication::palette();
    for (int row : {0, 1, 2, 3}) {
        SCOPED_TRACE(row);
        QImage image(20, 10, QImage::Format_ARGB32);
        // Magenta prefill means any pixel the call does not paint would fail the colour
        // comparison.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        fw::Graphics g(painter, 20, 10);
        // Odd rows get the palette's AlternateBase and even rows Base, and the whole 20 by 10 area
        // is filled, checked at the centre and the corner.
        KIV::drawAlternatingRows(nullptr, g, row, 0);
        painter.end();
        const QColor expected = palette.color(QPalette::Active, row % 2 ? QPalette::AlternateBase : QPalette::Base);
        EXPECT_EQ(image.pixelColor(10, 5), expected);
        EXPECT_EQ(image.pixelColor(0, 0), expected);
    }
}

// Saves a grab of the widget under a screenshots folder next to the test binary, creating the
// folder if needed, and returns the file path.
QString screenshot(QWidget& window, const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    window.grab().save(path);
    return path;
}

TEST(KIVAppearance, ScreenshotsLightAndDark)
{
    KIV::DesktopSettings::instance().setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersLight);
    KIV::followDesktopAppearance(false);
    auto* window = fw::Window::create<fw::Window>();
    window->resize(320, 200);
    auto* label = new fw::Label(window);
    label->setText(QStringLiteral("Last sleep: 7 h 12 min"));
    label->setBounds(12, 12, 296, 20);
    auto* area = new fw::TextArea(window);
    area->setText(QStringLiteral("Wake reason: EC.LidOpen\nDark wakes: 3"));
    area->setBounds(12, 40, 296, 100);
    auto* popup = new fw::PopupMenu(window);
    popup->AddRow(QStringLiteral("Battery"), 1);
    popup->AddRow(QStringLiteral("Power Adapter"), 2);
    popup->setListIndex(0);
    popup->setBounds(12, 150, 200, 28);
    window->show();

    const QImage light = window->grab().toImage();
    RecordProperty("light", screenshot(*window, QStringLiteral("kivwindow-light.png")).toStdString());
    KIV::toggleTheme(*window);
    const QImage dark = window->grab().toImage();
    RecordProperty("dark", screenshot(*window, QStringLiteral("kivwindow-dark.png")).toStdString());
    // Pixel (2, 195) lies in the window background below the popup, which ends at y 178, so its
    // lightness shows the theme: above 128 when light, below when dark.
    EXPECT_GT(light.pixelColor(2, 195).lightness(), 128);
    EXPECT_LT(dark.pixelColor(2, 195).lightness(), 128);
    delete window;
}

}
