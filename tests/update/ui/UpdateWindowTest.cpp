// The update window against a feed and archive served on 127.0.0.1: a check shows the
// release with its notes, "Update Now" downloads and verifies the archive into the
// user's archive folder, and a second "Update Now" hands it to the Installer and quits.
#include "FeedSigning.h"
#include "support/LocalHttpServer.h"
#include "support/StandardDefaultsScope.h"
#include "support/TempHome.h"

#include "bridge/SystemVersion.h"
#include "bridge/AppKitImages.h"
#include "bridge/nsSystem.h"
#include "fw/ui/CheckBox.h"
#include "controls/dressing/ProgressWheel.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/PopupMenu.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/TextArea.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVDialogHost.h"
#include "kit/ui/MainMenuBar.h"
#include "bridge/HostValue.h"
#include "bridge/nsSystem.h"
#include "update/UpdateCrypto.h"
#include "update/ui/KUUpdateEngineV9.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QTimer>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Window = KUUpdateEngineV9;

// Returns the condition's last value, so a 20-second timeout reads as false; each processEvents
// turn runs for at most 20 ms.
bool turnUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

void saveScreenshot(QWidget& window, const QString& name)
{
    // Screenshots go to a folder in the build tree, created on first use.
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + "/" + name));
}

void pressKey(QWidget& window, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Only a key press is sent, directly and synchronously; no release follows.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&window, &press);
}

// Selects the row carrying tag, which acts as choosing that option; returns false when no row
// carries it.
bool chooseOption(Window& window, const QString& tag)
{
    for (int row = 0; row < window.optionsButton->RowCount(); ++row) {
        if (window.optionsButton->RowTag(row).toString() == tag) {
            window.optionsButton->setListIndex(row);
            return true;
        }
    }
    return false;
}

class UpdateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulated Mac runs macOS 14.
        ns::systemVersionFlags().atLeastBigSur = true;
        KIV::useDialogHost();
        // The bundle root points at the staged build, so Info.plist values such as the fingerprint
        // key are read from it.
        ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
        // As the application does: the fingerprint key comes from the staged Info.plist.
        updateCrypto::setFingerprintKey(
            ns::hostValue(ns::Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("KUUpdateFingerprintKey")))
                .toString()
                .toUtf8());
        // The key the test feeds are signed with, so the served feeds verify.
        Window::signingPublicKey = QString::fromLatin1(updatetest::publicKeyHex());
        // The feed address points at the local server; a window takes it when it opens.
        Window::updateFileURLDefault = server.url("/nocturo/nocturo1x.kuuf");
        // The installer hook only records the archive's path and reports success, and the quit
        // hook only sets quit, so the test can observe the hand-over.
        Window::installerLauncher = [this](const QFileInfo& archive, QString&) {
            installed = archive.absoluteFilePath();
            return true;
        };
        Window::quitApplication = [this] { quit = true; };
        // Forgets any remembered cache folder so this test's folder is made under its own
        // temporary home.
        Window::resetCacheFolderForTesting();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so windows close while the home, server
        // and defaults still exist; the hooks, bundle root and system flags are then put back.
        for (fw::Window* window : fw::Window::openWindows())
            window->close();
        Window::installerLauncher = nullptr;
        Window::quitApplication = nullptr;
        Window::resetCacheFolderForTesting();
        ns::Bundle::setMainBundleRoot(QString());
        ns::systemVersionFlags() = {};
    }

    testsupport::TempHome home;
    testsupport::StandardDefaultsScope defaults;
    testsupport::LocalHttpServer server;
    fw::ScriptedDialogs dialogs;
    // Path handed to the installer hook, empty until it runs.
    QString installed;
    // Set when the window asks the application to quit.
    bool quit = false;
};

TEST_F(UpdateWindow, ShowsTheReleaseDownloadsItVerifiedAndHandsItToTheInstaller)
{
    const QByteArray archive(64 * 1024, 'k');
    // The hash is the archive's fingerprint, the dates lie after any running build, and the
    // minimum system 10.0 is below the simulated 14. "c" of 65536 bytes shows as "65.5 kB" below.
    const QJsonObject release{{"h", updateCrypto::bytesFingerprint(archive)},
                              {"v", "1.6.0"},
                              {"i", "# What's new\n* Faster charts\n= 1 Open the window\n<b>plain</b>"},
                              {"t", 3},
                              {"a", QJsonArray{"x86_64", "arm64"}},
                              {"d", "2099-01-01 00:00:00"},
                              {"b", "2099-01-01 00:00:00"},
                              {"m", "10.0"},
                              {"u", server.url("/nocturo-1.6.0.pkg")},
                              {"c", archive.size()},
                              {"s", archive.size() * 3}};
    const QJsonObject feed{{"bundleIdentifier", "com.kelvane.nocturo"}, {"f", 9}, {"items", QJsonArray{release}}};
    server.serve("/nocturo/nocturo1x.kuuf", {200, updatetest::signedFeed(feed), "Mon, 14 Dec 2026 08:00:00 GMT"});
    // The archive is served at the address the release names in "u".
    server.serve("/nocturo-1.6.0.pkg", {200, archive});

    // checkNow starts the check and the shared window shows its progress; page 2 is the release
    // page, reached once a record is offered.
    Window::checkNow();
    Window* window = Window::sharedUpdateWindow();
    ASSERT_TRUE(turnUntil([&] { return window->PagePanel1->currentIndex() == 2; }))
        << Window::updateLog.join("\n").toStdString();
    EXPECT_EQ(window->updateTitle->text(), "1.6.0 is available for this Mac.");
    EXPECT_TRUE(window->updateSubTitle->text().startsWith("65.5 kB download. Current version is "));
    // The notes' markup is rendered: the "# " heading loses its mark, "* " becomes a bullet, "= 1
    // " a numbered line, and the HTML stays plain text.
    EXPECT_TRUE(window->changeInformation->toPlainText().startsWith("What's new\n \u2022\tFaster charts\n1\tOpen the window\n<b>plain</b>"));
    EXPECT_TRUE(Window::updateAvailable());
    // Waits for a content area 500 high before the screenshot; the wait is not asserted.
    turnUntil([&] { return window->isVisible() && window->height() - window->contentOrigin().y() == 500; });
    saveScreenshot(*window, "update-release.png");

    ASSERT_TRUE(chooseOption(*window, "now"));
    // The action button reads "Update" once the archive is downloaded and verified.
    ASSERT_TRUE(turnUntil([&] { return window->buttonUpdateAction->text() == "Update"; }))
        << Window::updateLog.join("\n").toStdString();
    // cacheFolder is the one made under this test's home after SetUp's reset.
    const QString folder = Window::cacheFolder()->absoluteFilePath();
    EXPECT_TRUE(QFileInfo::exists(folder + "/nocturo-1.6.0.pkg"));
    // The last downloaded file is stored as a file URL pointing into the cache folder.
    EXPECT_EQ(QUrl(Window::lastDownloadedFile()).toLocalFile(), folder + "/nocturo-1.6.0.pkg");
    EXPECT_EQ(window->updateTitle->text(), "Downloaded version 1.6.0");
    saveScreenshot(*window, "update-downloaded.png");

    // Takes the "now" row if it is offered, else clicks the action button; the comma makes the
    // click count as true.
    ASSERT_TRUE(chooseOption(*window, "now") || (window->buttonUpdateAction->click(), true));
    // quit and installed show that the archive was handed over and the application asked to quit.
    ASSERT_TRUE(turnUntil([&] { return quit; })) << Window::updateLog.join("\n").toStdString();
    EXPECT_EQ(installed, folder + "/nocturo-1.6.0.pkg");
}

TEST_F(UpdateWindow, AFeedThatCannotBeFetchedShowsTheErrorOnTheCheckingPage)
{
    server.serve("/nocturo/nocturo1x.kuuf", {404, "gone"});
    Window::checkNow();
    Window* window = Window::sharedUpdateWindow();
    ASSERT_TRUE(turnUntil([&] { return window->progressTitle->text() == "Failed to receive update data"; }))
        << Window::updateLog.join("\n").toStdString();
    // A feed that cannot be fetched keeps the checking page, page 0, and the log carries the HTTP
    // status.
    EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
    EXPECT_TRUE(Window::updateLog.join("\n").contains("displayError Unable to check for new version; 404 "));
    turnUntil([&] { return window->isVisible(); });
    saveScreenshot(*window, "update-error.png");
}

TEST_F(UpdateWindow, TheMenuItemReadsCheckForUpdatesAndStaysEnabled)
{
    fw::MenuItem* item = HelpCheckforUpdates();
    item->setText("Something else");
    // setMenuitem restores the caption and enables the item with auto-enabling off, whatever it
    // held before.
    Window::setMenuitem(item);
    EXPECT_EQ(item->Text(), "Check for Updates...");
    EXPECT_TRUE(item->Enabled());
    EXPECT_FALSE(item->AutoEnabled());
}

TEST_F(UpdateWindow, TheCheckingAndSettingsPagesCentreTheirContentAtEveryWidth)
{
    Window* window = fw::Window::create<Window>();
    window->show();
    struct Case {
        const char* name;
        int width;
        bool alert;
        bool wheel;
        int wheelLeft;
        int titleLeft;
        int titleWidth;
        Qt::Alignment titleAlignment;
        int labelsLeft;
        int controlsLeft;
        int buttonsLeft;
    };
    // The busy title is 200 wide; the wheel 32; the settings block 130 + 12 + 170.
    const Case cases[] = {
        {"busy", 600, false, true, 178, 222, 200, Qt::AlignLeft, 144, 286, 245},
        {"error", 600, true, false, 20, 64, 516, Qt::AlignLeft, 144, 286, 245},
        {"plain", 600, false, false, -24, 20, 560, Qt::AlignHCenter, 144, 286, 245},
        {"busy, narrower", 500, false, true, 128, 172, 200, Qt::AlignLeft, 94, 236, 195},
    };
    // At width 600 the busy block is 32 + 12 + 200 = 244 wide, so the wheel starts at (600 − 244)
    // / 2 = 178 and the title at 178 + 44 = 222. With the alert, the title runs from 64 to the
    // margin at 580. With neither, it spans the 560 between the margins and centres its text, and
    // the hidden wheel sits at 20 − 44 = −24. The 312-wide settings block starts at 144 and its
    // controls at 286; at width 500 all of these move left by 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->alertIcon->setVisible(c.alert);
        window->ProgressWheel1->setVisible(c.wheel);
        // The title's width is taken as it is after the resize: anchoring may stretch it.
        window->resize(c.width, window->height() + 1);
        window->progressTitle->setWidth(200);
        window->resize(c.width, window->height() + 1);
        QApplication::processEvents();
        EXPECT_EQ(window->ProgressWheel1->x(), c.wheelLeft);
        EXPECT_EQ(window->progressTitle->Left(), c.titleLeft);
        EXPECT_EQ(window->progressTitle->Width(), c.titleWidth);
        EXPECT_TRUE(window->progressTitle->alignment() & c.titleAlignment);
        // The alert icon takes the wheel's place.
        EXPECT_EQ(window->alertIcon->Left(), c.wheelLeft);
        // The message follows the title only when a wheel or an alert is shown.
        if (c.wheel || c.alert) {
            EXPECT_EQ(window->progressMessage->Left(), c.titleLeft);
            EXPECT_EQ(window->progressMessage->Width(), c.titleWidth);
        }
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(window->prefsLabelAt(index).Left(), c.labelsLeft);
        EXPECT_EQ(window->prefsFrequencyMenu->Left(), c.controlsLeft);
        EXPECT_EQ(window->prefsIncludePrereleases->Left(), c.controlsLeft);
        EXPECT_EQ(window->PrefsLastDataUpdate->Left(), c.controlsLeft);
        EXPECT_EQ(window->prefsNextCheckDate->Left(), c.controlsLeft);
        EXPECT_EQ(window->checkAgainButtonAt(0).Left(), c.buttonsLeft);
        EXPECT_EQ(window->prefsResetCache->Left(), c.buttonsLeft);
    }
}

TEST_F(UpdateWindow, ScrolledReleaseNotesGetTheirShadow)
{
    Window* window = fw::Window::create<Window>();
    window->PagePanel1->setCurrentIndex(2);
    // Content 400 high on the release page, so 200 lines overflow and scroll.
    window->resize(600, 400 + window->contentOrigin().y());
    window->show();
    QStringList lines;
    for (int line = 0; line < 200; ++line)
        lines << QString("Line %1").arg(line);
    window->changeInformation->setPlainText(lines.join('\n'));
    QApplication::processEvents();
    // Any offset from the top, even 1, shows the shadow; only the very top hides it.
    for (const auto& [value, shadow] : {std::pair{40, true}, {0, false}, {1, true}}) {
        window->changeInformation->verticalScrollBar()->setValue(value);
        EXPECT_EQ(window->showsPocket, shadow);
        EXPECT_EQ(window->notesShadow->isVisible(), shadow);
    }
    // The shadow sits one pixel above the notes; the pages start 10 above the content origin and
    // are 10 taller.
    EXPECT_EQ(window->notesShadow->geometry().top(), window->changeInformation->geometry().top() - 1);
    EXPECT_EQ(window->PagePanel1->y(), window->contentOrigin().y() - 10);
    EXPECT_EQ(window->PagePanel1->height(), window->height() - window->contentOrigin().y() + 10);

    // Before macOS 11 the pages keep their place and the notes never get the shadow.
    ns::systemVersionFlags().atLeastBigSur = false;
    Window* older = fw::Window::create<Window>();
    older->PagePanel1->setCurrentIndex(2);
    older->show();
    older->changeInformation->setPlainText(lines.join('\n'));
    QApplication::processEvents();
    older->changeInformation->verticalScrollBar()->setValue(40);
    EXPECT_FALSE(older->showsPocket);
    EXPECT_EQ(older->PagePanel1->y(), older->contentOrigin().y());
}

TEST_F(UpdateWindow, EachPageInLightAndDark)
{
    Window* window = fw::Window::create<Window>();
    window->resize(600, 400 + window->contentOrigin().y());
    window->progressTitle->setText("Checking for updates...");
    // A release with an archive, so every option row appears in the screenshots.
    window->currentUpdate = QJsonObject{{"c", 100}, {"u", "https://example.com/a.pkg"}, {"v", "1.6"}, {"h", "abc"}};
    // With this hash ignored, the screenshots show the ignore row checked.
    Window::setIgnoreUpdateID("abc");
    window->rebuildOptionsButton();
    window->updateTitle->setText("1.6 is available for this Mac.");
    window->updateSubTitle->setText("100 bytes download. Current version is 1.5.");
    window->show();
    for (const char* look : {"light", "dark"}) {
        if (QString(look) == "dark")
            KIV::toggleTheme(*window);
        for (int page = 0; page < 4; ++page) {
            window->PagePanel1->setCurrentIndex(page);
            QApplication::processEvents();
            saveScreenshot(*window, QString("update-page%1-%2.png").arg(page).arg(look));
        }
        // The options pulled down.
        window->PagePanel1->setCurrentIndex(2);
        bool grabbed = false;
        // The timer is armed before showPopup, and grabbed is expected right after it returns: the
        // menu is captured and closed from within the popup's run.
        QTimer::singleShot(50, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                saveScreenshot(*menu, QString("update-options-%1.png").arg(look));
                grabbed = true;
                menu->close();
            }
        });
        window->optionsButton->showPopup();
        EXPECT_TRUE(grabbed);
        // Showing the menu leaves the blank row 0 chosen.
        EXPECT_EQ(window->optionsButton->ListIndex(), 0);
    }
    Window::setIgnoreUpdateID("");
}

// The rows as a person reads them: "-" for a separator, "[x] " before a checked row, "*"
// after a row with an image.
QStringList optionRows(const fw::PopupMenu& popup)
{
    // Row 0 is the blank title row, so listing starts at 1; separators are rows whose accessible
    // description is "separator".
    QStringList rows;
    for (int row = 1; row < popup.RowCount(); ++row) {
        if (popup.itemData(row, Qt::AccessibleDescriptionRole).toString() == "separator") {
            rows << "-";
            continue;
        }
        const bool checked = popup.itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked;
        rows << (checked ? "[x] " : "") + popup.itemText(row) + (popup.itemIcon(row).isNull() ? "" : "*");
    }
    return rows;
}

TEST_F(UpdateWindow, TheOptionsOfferWhatTheReleaseAllows)
{
    Window* window = fw::Window::create<Window>();
    struct Case {
        const char* name;
        QJsonObject release;
        bool ignored;
        bool bigSur;
        QStringList rows;
    };
    // withArchive has a positive size and an address; pageOnly and negative have an address but no
    // positive size; nothing has neither.
    const QJsonObject withArchive{{"c", 100}, {"u", "https://example.com/a.pkg"}, {"v", "1.6"}, {"h", "abc"}};
    const QJsonObject pageOnly{{"c", 0}, {"u", "https://example.com/"}, {"v", "1.6"}, {"h", "abc"}};
    const QJsonObject negative{{"c", -5}, {"u", "https://example.com/"}, {"v", "1.6"}, {"h", "abc"}};
    const QJsonObject nothing{{"v", "1.6"}, {"h", "abc"}};
    // The settings row's image may come from the desktop's icon theme before macOS 11,
    // so it is left out of the comparison there.
    const Case cases[] = {
        {"archive", withArchive, false, true,
         {"-", "Update Now*", "Download this update...*", "-", "Ignore Version 1.6*", "-", "Settings*"}},
        {"archive, before macOS 11", withArchive, false, false,
         {"-", "Update Now*", "Download this update...*", "-", "Ignore Version 1.6*", "-", "Settings"}},
        {"web page only", pageOnly, false, true, {"-", "Update Now*", "-", "Ignore Version 1.6*", "-", "Settings*"}},
        {"negative size", negative, false, true, {"-", "Update Now*", "-", "Ignore Version 1.6*", "-", "Settings*"}},
        {"nothing to fetch", nothing, false, true, {"-", "Ignore Version 1.6*", "-", "Settings*"}},
        {"ignored", nothing, true, true, {"-", "[x] Ignore Version 1.6*", "-", "Settings*"}},
        {"another release ignored", withArchive, false, true,
         {"-", "Update Now*", "Download this update...*", "-", "Ignore Version 1.6*", "-", "Settings*"}},
    };
    // Update Now needs an address, and Download this update also needs a positive size. The ignore
    // row is checked only when the stored ID equals this release's hash.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ns::systemVersionFlags().atLeastBigSur = c.bigSur;
        window->currentUpdate = c.release;
        // The "another" case stores a different hash, which must leave the row unchecked.
        Window::setIgnoreUpdateID(c.ignored ? "abc" : QString(c.name).startsWith("another") ? "def" : "");
        // A second rebuild replaces the rows rather than adding to them.
        window->rebuildOptionsButton();
        window->rebuildOptionsButton();
        QStringList rows = optionRows(*window->optionsButton);
        if (!c.bigSur && rows.last() == "Settings*")
            rows.last() = "Settings";
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(window->optionsButton->ListIndex(), 0);
        EXPECT_TRUE(window->optionsButton->itemText(0).isEmpty());
        // Every image from row 2 on is 16 by 16; row 1 is the first separator.
        for (int row = 2; row < window->optionsButton->RowCount(); ++row) {
            const QIcon icon = window->optionsButton->itemIcon(row);
            if (!icon.isNull())
                EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16)) << row;
        }
    }
    ns::systemVersionFlags().atLeastBigSur = true;
    Window::setIgnoreUpdateID("");

    // Neither the wheel nor typing over the button chooses a row.
    window->currentUpdate = withArchive;
    window->rebuildOptionsButton();
    window->show();
    int changes = 0;
    window->optionsButton->ChangeHandler = [&] { ++changes; };
    // One wheel notch down, then a letter and End: none of them may move the choice or call
    // ChangeHandler.
    QWheelEvent wheel(QPointF(5, 5), window->optionsButton->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->optionsButton, &wheel);
    pressKey(*window->optionsButton, Qt::Key_U, "u");
    pressKey(*window->optionsButton, Qt::Key_End, QString());
    EXPECT_EQ(window->optionsButton->ListIndex(), 0);
    EXPECT_EQ(changes, 0);

    // With Option held a click on the button switches the window's appearance instead.
    window->show();
    // Holds the look before the click so the change can be detected.
    const bool dark = KIV::isDark(*window);
    // The hook reports Option held, so the press toggles the theme; it is cleared before the
    // check.
    Window::optionKeyDown = [] { return true; };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::AltModifier);
    QApplication::sendEvent(window->optionsButton, &press);
    Window::optionKeyDown = nullptr;
    EXPECT_NE(KIV::isDark(*window), dark);
}

// The content height: the window's height below its menu bar.
int contentHeight(const Window& window)
{
    return window.height() - window.contentOrigin().y();
}

TEST_F(UpdateWindow, ControlArrayMembersKnowTheirIndexAndShareOneHandler)
{
    Window* window = fw::Window::create<Window>();
    struct Case {
        int index;
        int page;
    };
    for (const Case c : {Case{0, 3}, Case{1, 0}}) {
        SCOPED_TRACE(c.index);
        // Both buttons share the name checkAgainButton and differ by Index: 0 sits on the settings
        // page 3, 1 on the checking page 0. Either one starts a new check on page 0 with the old
        // message cleared.
        Window::checkAgainButton& member = window->checkAgainButtonAt(c.index);
        EXPECT_EQ(member.Index, c.index);
        EXPECT_EQ(member.objectName(), "checkAgainButton");
        EXPECT_EQ(window->PagePanel1->indexOf(member.parentWidget()), c.page);
        window->PagePanel1->setCurrentIndex(c.page);
        window->progressMessage->setText("An earlier error");
        member.click();
        EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
        EXPECT_EQ(window->progressTitle->text(), "Checking for updates...");
        EXPECT_TRUE(window->progressMessage->text().isEmpty());
    }
    // Back button 0 sits on the log page 1 and back button 1 on the settings page 3.
    for (const Case c : {Case{0, 1}, Case{1, 3}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(window->backButtonAt(c.index).Index, c.index);
        EXPECT_EQ(window->PagePanel1->indexOf(window->backButtonAt(c.index).parentWidget()), c.page);
    }
    const char* captions[] = {"Check frequency", "Prereleases", "Data last updated", "Next update check"};
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(window->prefsLabelAt(index).Index, index);
        EXPECT_EQ(window->prefsLabelAt(index).text(), captions[index]);
    }
}

TEST_F(UpdateWindow, BackButtonsShowTheirArrowInTheWindowsTextColour)
{
    Window* window = fw::Window::create<Window>();
    const auto arrow = [&](int index) { return window->backButtonAt(index).icon().pixmap(16).toImage(); };
    // The darkest or lightest drawn pixel: the arrow's colour.
    const auto inkOf = [](const QImage& image) {
        // Returns the lightness of the first fully opaque pixel in reading order, or -1 when none
        // is drawn.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    return QColor(image.pixel(x, y)).lightness();
        return -1;
    };
    ASSERT_FALSE(arrow(0).isNull());
    ASSERT_FALSE(arrow(1).isNull());
    const int before = inkOf(arrow(0));
    KIV::toggleTheme(*window);
    // Switching the theme moves the arrow's lightness by more than 128, and both back buttons then
    // share one ink.
    EXPECT_GT(std::abs(inkOf(arrow(0)) - before), 128);
    EXPECT_EQ(inkOf(arrow(1)), inkOf(arrow(0)));
}

TEST_F(UpdateWindow, TheLogAndSettingsPagesRememberWhereBackReturns)
{
    Window* window = fw::Window::create<Window>();
    window->show();
    const auto resizeContentTo = [&](int height) {
        window->resize(500, height + window->contentOrigin().y());
        QApplication::processEvents();
    };
    // The settings page sizes its content to end 20 below the reset button.
    const int settingsHeight = window->prefsResetCache->Top() + window->prefsResetCache->Height() + 20;

    // The log grows a window below 500 and leaves a taller one; Back restores the height.
    struct Case {
        int height;
        int logHeight;
    };
    // Content 300 high grows to 500 for the log, while 600 is kept; Back returns to the height
    // before.
    for (const Case c : {Case{300, 500}, Case{600, 600}}) {
        SCOPED_TRACE(c.height);
        window->PagePanel1->setCurrentIndex(0);
        resizeContentTo(c.height);
        pressKey(*window, Qt::Key_L, "l");
        EXPECT_EQ(window->PagePanel1->currentIndex(), 1);
        EXPECT_EQ(contentHeight(*window), c.logHeight);
        // The log shows at least the line written when the window opened.
        EXPECT_TRUE(window->logViewer->toPlainText().contains("Open build date at GMT: "));
        window->backButtonAt(0).click();
        EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
        EXPECT_EQ(contentHeight(*window), c.height);
    }

    // Settings, then the log from the settings page, then Back twice.
    resizeContentTo(300);
    window->preferencesButton->click();
    // The settings button opens page 3 and fits the window to the settings content.
    EXPECT_EQ(window->PagePanel1->currentIndex(), 3);
    EXPECT_EQ(contentHeight(*window), settingsHeight);
    // Shift+L opens the log as well.
    pressKey(*window, Qt::Key_L, "L", Qt::ShiftModifier);
    EXPECT_EQ(window->PagePanel1->currentIndex(), 1);
    window->backButtonAt(0).click();
    EXPECT_EQ(window->PagePanel1->currentIndex(), 3);
    EXPECT_EQ(contentHeight(*window), settingsHeight);
    window->backButtonAt(1).click();
    // The last page recorded before the log was the settings page, so its own Back stays on page 3
    // here.
    EXPECT_EQ(window->PagePanel1->currentIndex(), 3);

    // "l" on the log page records the log page itself; other keys do nothing.
    window->showLog();
    pressKey(*window, Qt::Key_L, "l");
    pressKey(*window, Qt::Key_X, "x");
    window->backButtonAt(0).click();
    // Back returns to the page recorded last, which is the log itself.
    EXPECT_EQ(window->PagePanel1->currentIndex(), 1);
}

TEST_F(UpdateWindow, TheContextualMenuOffersTheLogOnEveryPage)
{
    Window* window = fw::Window::create<Window>();
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        window->PagePanel1->setCurrentIndex(page);
        QMenu menu;
        // ConstructContextualMenu adds a single "log" item on each page. Choosing it opens page 1,
        // while an unknown or null action is declined with false.
        ASSERT_TRUE(window->ConstructContextualMenu(menu, 10, 10));
        ASSERT_EQ(menu.actions().size(), 1);
        QAction* item = menu.actions().first();
        EXPECT_EQ(item->text(), "View log...");
        EXPECT_EQ(item->data().toString(), "log");
        EXPECT_TRUE(window->ContextualMenuAction(item));
        EXPECT_EQ(window->PagePanel1->currentIndex(), 1);
    }
    QAction other("Other");
    other.setData("other");
    EXPECT_FALSE(window->ContextualMenuAction(&other));
    EXPECT_FALSE(window->ContextualMenuAction(nullptr));
}

TEST_F(UpdateWindow, ClosingDuringADownloadAsksAndCancelKeepsIt)
{
    struct Case {
        const char* name;
        bool downloading;
        // Empty when no dialog is expected.
        std::optional<fw::DialogButton> answer;
        bool closes;
    };
    const Case cases[] = {
        {"no download", false, std::nullopt, true},
        {"download, Cancel", true, fw::DialogButton::Cancel, false},
        {"download, Close", true, fw::DialogButton::Action, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<Window> window = fw::Window::create<Window>();
        window->show();
        window->isDownloading = c.downloading;
        // Requests are counted before closing, so exactly one new dialog shows when a download
        // runs.
        const std::size_t asked = dialogs.requests().size();
        if (c.answer)
            dialogs.press(*c.answer);
        EXPECT_EQ(window->close(), c.closes);
        ASSERT_EQ(dialogs.requests().size(), asked + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(dialogs.last().message, "Are you sure you wish to Close the current download?");
            EXPECT_TRUE(dialogs.last().explanation.startsWith("You can restart it at any time, by selecting \"Updates\" from the \""));
            EXPECT_EQ(dialogs.last().actionCaption, "Close");
        }
        if (!c.closes) {
            EXPECT_TRUE(window->isDownloading);
            // The flag is cleared so the kept window closes without asking.
            window->isDownloading = false;
            window->close();
        }
    }
}

TEST_F(UpdateWindow, EscapeCancelsADownload)
{
    Window* window = fw::Window::create<Window>();
    window->currentUpdate = QJsonObject{{"c", 100}, {"u", "https://example.com/a.pkg"}, {"v", "1.6"}, {"h", "abc"}};
    window->PagePanel1->setCurrentIndex(2);
    window->show();
    // The downloading state is set by hand: the Cancel caption on the shown action button, with
    // the options hidden.
    window->buttonUpdateAction->setText(Window::kCaptionCancel());
    window->buttonUpdateAction->show();
    window->optionsButton->hide();
    window->isDownloading = true;
    pressKey(*window, Qt::Key_Escape, QString(QChar(27)));
    // Escape ends the download and swaps the two buttons back.
    EXPECT_FALSE(window->isDownloading);
    EXPECT_FALSE(window->buttonUpdateAction->isVisibleTo(window));
    EXPECT_TRUE(window->optionsButton->isVisibleTo(window));
}

TEST_F(UpdateWindow, TheSettingsPageShowsTheStoredChoicesWithoutStoringThem)
{
    Window* window = fw::Window::create<Window>();
    const auto storedKeys = [] { return Window::preferences().keys(); };
    const QStringList before = storedKeys();
    window->showPreferences();
    // The stored defaults appear, weekly and no prereleases, and showing them writes no key. With
    // no last check, the next date is a week from today.
    EXPECT_EQ(window->prefsFrequencyMenu->currentText(), "Weekly");
    EXPECT_FALSE(window->prefsIncludePrereleases->Value());
    EXPECT_EQ(storedKeys(), before);
    fw::Date week;
    week.setDay(week.Day() + 7);
    EXPECT_EQ(window->prefsNextCheckDate->text(), week.AbbreviatedDate());

    // The separator is no choice.
    EXPECT_FALSE(window->prefsFrequencyMenu->RowTag(4).isValid());
    EXPECT_FALSE(window->prefsFrequencyMenu->model()->flags(window->prefsFrequencyMenu->model()->index(4, 0)) &
                 Qt::ItemIsEnabled);

    // A stored frequency no row carries leaves the page as it was.
    Window::setFrequency(9);
    window->backButtonAt(1).click();
    window->showPreferences();
    // With code 9 the menu and the next date stay as they were shown.
    EXPECT_EQ(window->prefsFrequencyMenu->currentText(), "Weekly");
    EXPECT_EQ(window->prefsNextCheckDate->text(), week.AbbreviatedDate());
}

TEST_F(UpdateWindow, TheSettingsPageStoresTheFrequencyAndShowsTheNextCheck)
{
    Window* window = fw::Window::create<Window>();
    window->showPreferences();
    const auto daysAgo = [](int days) {
        fw::Date date;
        date.setDay(date.Day() - days);
        return date;
    };
    fw::Date month;
    month.setDay(month.Day() + 28);
    fw::Date week;
    week.setDay(week.Day() + 7);
    struct Case {
        const char* row;
        std::optional<int> lastCheckDaysAgo;
        std::int64_t stored;
        QString next;
    };
    // The rows store Every Launch as 3, Daily 2, Never 4, Weekly 0 and Monthly 1. Weekly with a
    // check 6, 7 or 10 days back shows Tomorrow, Today and "3 days ago". Without a stored check,
    // Monthly shows 28 days ahead.
    const Case cases[] = {
        {"Every Launch", 3, 3, "Next Launch"},
        {"Daily", 30, 2, "Tomorrow"},
        {"Never", 0, 4, "Never"},
        {"Weekly", 6, 0, "Tomorrow"},
        {"Weekly", 7, 0, "Today"},
        {"Weekly", 10, 0, "3 days ago"},
        {"Weekly", 0, 0, week.AbbreviatedDate()},
        {"Monthly", std::nullopt, 1, month.AbbreviatedDate()},
    };
    for (const Case& c : cases) {
        // -1 in the trace stands for no stored last check.
        SCOPED_TRACE(QString("%1, %2").arg(c.row).arg(c.lastCheckDaysAgo.value_or(-1)).toStdString());
        QVariantMap preferences = Window::preferences();
        if (c.lastCheckDaysAgo)
            preferences["lastUpdateCheck"] = daysAgo(*c.lastCheckDaysAgo).SQLDateTime();
        else
            preferences.remove("lastUpdateCheck");
        Window::setPreferences(preferences);
        // Choosing the row the menu shows already raises no Change: start from another.
        window->prefsFrequencyMenu->setListIndex(window->prefsFrequencyMenu->findText(c.row) == 0 ? 1 : 0);
        window->prefsFrequencyMenu->setListIndex(window->prefsFrequencyMenu->findText(c.row));
        EXPECT_EQ(Window::preferences().value("frequency").toLongLong(), c.stored);
        EXPECT_EQ(window->prefsNextCheckDate->text(), c.next);
    }

    for (const bool include : {true, false}) {
        window->prefsIncludePrereleases->setValue(include);
        // The checkbox stores its value right away under showPreleases.
        EXPECT_EQ(Window::preferences().value("showPreleases"), QVariant(include));
    }
}

TEST_F(UpdateWindow, IgnoringAVersionThroughTheOptionsChecksItsRow)
{
    Window* window = fw::Window::create<Window>();
    window->currentUpdate = QJsonObject{{"v", "1.6"}, {"h", "abc"}, {"b", "2099-01-01 00:00:00"}};
    // The rows are built from currentUpdate and the stored ignore ID.
    window->rebuildOptionsButton();
    const auto ignoreRow = [&] {
        return optionRows(*window->optionsButton).filter("Ignore Version 1.6").value(0);
    };
    // The confirmation is answered with its action button before the option is chosen.
    dialogs.press(fw::DialogButton::Action);
    ASSERT_TRUE(chooseOption(*window, "ignore"));
    EXPECT_EQ(dialogs.last().message, "Are you sure you want to ignore this version?");
    EXPECT_EQ(Window::ignoreUpdateID(), "abc");
    EXPECT_TRUE(ignoreRow().startsWith("[x] "));
    // Choosing the checked row again clears the stored hash.
    ASSERT_TRUE(chooseOption(*window, "ignore"));
    EXPECT_TRUE(Window::ignoreUpdateID().isEmpty());
    EXPECT_FALSE(ignoreRow().startsWith("[x] "));
}

TEST_F(UpdateWindow, OpeningTakesTheMacsValuesAndItsOwnFeedAddress)
{
    Window::updateLog.clear();
    Window* window = fw::Window::create<Window>();
    // Changed after the window opened, the default leaves the window's address as it was taken.
    Window::updateFileURLDefault = "https://example.com/other.kuuf";
    // The default simulated Mac has an Apple processor, whatever this build was made for.
    EXPECT_EQ(window->systemCPUArchitecture, "arm64");
    EXPECT_EQ(window->appBundleIdentifier, "com.kelvane.nocturo");
    EXPECT_EQ(window->updateFileURL, server.url("/nocturo/nocturo1x.kuuf"));
    EXPECT_TRUE(window->windowTitle().endsWith(" Updates"));
    // An opened window is 500 wide with 200 of content, and opening logs one line with the build
    // date at GMT.
    EXPECT_EQ(contentHeight(*window), 200);
    EXPECT_EQ(window->width(), 500);
    ASSERT_EQ(Window::updateLog.size(), 1);
    EXPECT_TRUE(Window::updateLog.first().contains("  Open build date at GMT: "));
}

// Records the web pages handed to the desktop.
class updateWebPageRecorder : public QObject {
    Q_OBJECT

public:
    // Registering for https sends each such page opened through QDesktopServices to open instead
    // of the desktop; the destructor lifts that again.
    updateWebPageRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~updateWebPageRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    // Pages in the order they were opened.
    QStringList pages;

public slots:
    void open(const QUrl& url) { pages << url.toString(); }
};

TEST_F(UpdateWindow, ProductPageOpensTheProductPageOrElseThePublishersSite)
{
    struct Case {
        const char* name;
        const char* keys;
        QStringList pages;
    };
    const Case cases[] = {
        {"both", "<key>KLVBProductURL</key><string>https://example.com/nocturo</string>"
                 "<key>KLVBPublisherURL</key><string>https://example.com</string>",
         {"https://example.com/nocturo"}},
        {"publisher only", "<key>KLVBPublisherURL</key><string>https://example.com</string>", {"https://example.com"}},
        {"neither", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own Info.plist under share/ in a temporary root that becomes the
        // bundle root; TearDown resets it.
        QTemporaryDir root;
        QDir().mkpath(root.filePath("share/nocturo"));
        QFile info(root.filePath("share/nocturo/Info.plist"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") + c.keys +
                   "</dict></plist>\n");
        info.close();
        ns::Bundle::setMainBundleRoot(root.path());
        updateWebPageRecorder recorder;
        Window* window = fw::Window::create<Window>();
        window->productPageButton->click();
        // The product address wins over the publisher's, which serves only as a fallback; with
        // neither, nothing opens.
        EXPECT_EQ(recorder.pages, c.pages);
        // Closed inside the loop, before the temporary root goes away at the end of the case.
        window->close();
    }
}

}

#include "UpdateWindowTest.moc"
