/*
 * Tests how window restoration writes the open windows to a compact JSON file in the application
 * support folder and reopens them at the next launch. The fixture swaps in lambdas over its own
 * fields for the screen list, the front-to-back window list, the option key and the dialog runner,
 * and it captures log messages. Each test sets those fields, calls AutoSave or storeOpenWindows,
 * or constructs a KLWindowRestoration, and then checks the file, the dialogs, the log and the
 * windows that were made. Entries with a classIdentifier go through the factory given to the
 * constructor. Entries with a fileURL go through the application's OpenDocument, whose window
 * takes its pending entry through restoreWindowData. TearDown removes the replacements so that no
 * state leaks into the next test.
 */
#include "controls/integration/KLRestorableWindow.h"
#include "controls/integration/KLWindowRestoration.h"

#include "bridge/AppKit.h"
#include "bridge/Foundation.h"
#include "bridge/nsSystem.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Scheduler.h"
#include "fw/UserDefaults.h"
#include "fw/ui/Application.h"
#include "fw/ui/Window.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVFolders.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window that takes part in the restoration, with what it keeps and how it answers.
class RestorableTestWindow : public fw::Window, public KLRestorableWindow {
public:
    // Defaults to the only class name that reopen()'s factory accepts, so windows from makeWindow
    // are stored under a class that can be reopened.
    QString identifier = QStringLiteral("sleepHistoryViewer");
    // Returned by storeData; while it stays null, the stored entry's contents is null, as the
    // expected entry for "History 2" shows.
    QJsonValue kept;
    // True makes doNotRestore answer true, so AutoSave leaves the window out of the file entirely.
    bool excluded = false;
    // Copied into cancel by restoreData; the tests expect a refusing class window to be closed,
    // and restoreWindowData to return false for a refusing document window.
    bool refuses = false;
    // Stays empty until restoreData runs, so a test can tell a window that was never restored from
    // one restored with a null value.
    std::optional<QJsonValue> restoredWith;

    QJsonValue storeData() override { return kept; }
    QString classIdentifier() override { return identifier; }
    void restoreData(const QJsonValue& data, bool& cancel) override
    {
        // Recorded before cancel is set, so even a refusing window shows the data it was offered.
        restoredWith = data;
        cancel = refuses;
    }
    bool doNotRestore() override { return excluded; }
};

// The application's document opening as the program does it: a window for the file,
// given its pending entry before it is shown.
class RestorationTestApp : public fw::Application {
public:
    QStringList opened;
    QList<QPointer<RestorableTestWindow>> documents;
    bool opensWindows = true;
    void OpenDocument(const QFileInfo& file) override
    {
        // Each requested path is recorded, even when opensWindows is false, so tests can see the
        // file was asked for although no window was made.
        opened << file.absoluteFilePath();
        if (!opensWindows)
            return;
        auto* window = fw::Window::create<RestorableTestWindow>();
        ns::Ref<ns::Document> document = KIV::NSDocumentCreateFromFolderItem(file);
        // The document is attached before restoreWindowData runs, so the window already represents
        // the file when its pending entry is applied. That call consumes the entry, which is why
        // the first test's final restoreWindowData returns false.
        KIV::setNSDocument(*window, document.get());
        KLWindowRestoration::restoreWindowData(*window, file);
        // QPointer entries become null once a window is deleted, for example by TearDown.
        documents << window;
    }
};

// Global because qInstallMessageHandler takes a plain function with no context. SetUp points it at
// the fixture's log and TearDown clears it.
QStringList* gRestorationLog = nullptr;
void collectRestorationLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // Messages that arrive while no fixture is active are dropped, not written through a dangling
    // pointer.
    if (gRestorationLog)
        gRestorationLog->append(text);
}

class WindowRestoration : public testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
        Foundation::resetForTesting();
        AppKit::resetForTesting();
        KIV::resetFoldersForTesting();
        // Each test gets a fresh defaults store, installed as the standard user defaults that
        // storeOpenWindows reads NSQuitAlwaysKeepsWindows from.
        store_ = std::make_unique<fw::UserDefaults>();
        defaults_ = ns::make<ns::UserDefaults>(*store_);
        Foundation::NSUserDefaults_standard = defaults_.get();
        defaults_->retain();
        // Every dialog request is recorded and answered with answerWith, so tests can inspect
        // messages and steer the option-key confirmation. The previous runner is kept for
        // TearDown.
        previousRunner_ = KIV::setDialogRunner([this](const fw::DialogRequest& request) {
            dialogs.push_back(request);
            fw::DialogAnswer answer;
            answer.button = answerWith;
            return answer;
        });
        gRestorationLog = &log;
        previousHandler_ = qInstallMessageHandler(collectRestorationLog);
        KLWindowRestoration::resetForTesting();
        // The lambda reads screens each time it is called, so a test can replace the list after
        // SetUp, as the placement test does.
        KLWindowRestoration::setScreensForTesting([this] { return screens; });
        // Front first: makeWindow appends to order, so the first window made becomes entry "0".
        // Entries whose window was deleted are skipped.
        KLWindowRestoration::setWindowListForTesting([this] {
            QList<fw::Window*> list;
            for (const QPointer<fw::Window>& window : order)
                if (window)
                    list << window.data();
            return list;
        });
        KLWindowRestoration::setOptionKeyForTesting([this] { return optionDown; });
    }

    void TearDown() override
    {
        // Deletes every open window, including those made by the factory and by OpenDocument,
        // before the restoration state is reset.
        for (fw::Window* window : fw::Window::openWindows())
            delete window;
        // Empty functions replace the lambdas, which capture this fixture and would dangle once it
        // is destroyed.
        KLWindowRestoration::setScreensForTesting({});
        KLWindowRestoration::setWindowListForTesting({});
        KLWindowRestoration::setOptionKeyForTesting({});
        KLWindowRestoration::resetForTesting();
        qInstallMessageHandler(previousHandler_);
        gRestorationLog = nullptr;
        KIV::setDialogRunner(previousRunner_);
        Foundation::resetForTesting();
        AppKit::resetForTesting();
        KIV::resetFoldersForTesting();
        ns::Bundle::setMainBundleRoot(QString());
    }

    QString restorationPath() const
    {
        return QDir(KIV::folderAppSupport(kit::application()).absoluteFilePath()).filePath(KLWindowRestoration::kFileName);
    }
    void writeFile(const QByteArray& text) const
    {
        QFile file(restorationPath());
        // ASSERT_TRUE in a void helper only returns from writeFile; the calling test keeps
        // running.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray fileText() const
    {
        QFile file(restorationPath());
        // A missing file and an empty file both give an empty array, so tests that need the
        // difference use QFile::exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    RestorableTestWindow* makeWindow(const QString& title, const QRect& frame)
    {
        auto* window = fw::Window::create<RestorableTestWindow>();
        window->setWindowTitle(title);
        window->move(frame.topLeft());
        window->resize(frame.size());
        // Appending makes later windows lie further back in the window list the restoration sees.
        order << window;
        return window;
    }

    // Reopens with a factory that makes restorable windows and records what it was asked.
    void reopen()
    {
        // Returns nullptr for any class except "sleepHistoryViewer", which restoration logs as
        // "unable to create new window". asked records each request in the order it was made.
        KLWindowRestoration restoration([this](const QString& identifier) -> fw::Window* {
            asked << identifier;
            if (identifier != QLatin1String("sleepHistoryViewer"))
                return nullptr;
            auto* window = fw::Window::create<RestorableTestWindow>();
            made << window;
            return window;
        });
        // True only because a factory was passed. WithoutAHandlerNoClassWindowReopens shows the
        // default-constructed case.
        EXPECT_TRUE(restoration.IsEventImplemented(QStringLiteral("windowByClassIdentifier")));
        // Copied out because the restoration object is destroyed when reopen returns.
        restored = restoration.restored;
    }

    testsupport::TempHome home_;
    fw::ManualClock clock_;
    RestorationTestApp app_;
    // Each ScreenArea pairs the full frame with the available area. This default main screen's
    // available area starts at y 25 and is 1055 high, ending at 1080.
    QList<KLWindowRestoration::ScreenArea> screens{{QRect(0, 0, 1920, 1080), QRect(0, 25, 1920, 1055)}};
    QList<QPointer<fw::Window>> order;
    std::vector<fw::DialogRequest> dialogs;
    // Action confirms the option-key question by default; TheOptionKeyAsksFirst switches it to
    // Cancel.
    fw::DialogButton answerWith = fw::DialogButton::Action;
    bool optionDown = false;
    QStringList log;
    QStringList asked;
    QList<QPointer<RestorableTestWindow>> made;
    bool restored = false;

private:
    std::unique_ptr<fw::UserDefaults> store_;
    ns::Ref<ns::UserDefaults> defaults_;
    KIV::DialogRunner previousRunner_;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(WindowRestoration, StoresTheWindowsThatTakePartAndReopensThemBackToFront)
{
    QTemporaryDir documents;
    const QString reportPath = documents.filePath(QStringLiteral("night 1.sleepEvent"));
    // An empty file is enough for a document to exist on disk. The space in its name must appear
    // as %20 in the stored fileURL.
    QFile(reportPath).open(QIODevice::WriteOnly);

    RestorableTestWindow* front = makeWindow(QStringLiteral("History"), QRect(100, 120, 800, 600));
    front->kept = QJsonObject{{QStringLiteral("selectedItem"), 42}};
    // The excluded window is left out without a gap, so the stored keys stay "0", "1", "2".
    makeWindow(QStringLiteral("Preferences"), QRect(10, 30, 300, 200))->excluded = true;
    RestorableTestWindow* report = makeWindow(QStringLiteral("night 1"), QRect(300, 200, 500, 400));
    ns::Ref<ns::Document> document = KIV::NSDocumentCreateFromFolderItem(QFileInfo(reportPath));
    KIV::setNSDocument(*report, document.get());
    report->setWindowTitle(QStringLiteral("night 1"));
    RestorableTestWindow* back = makeWindow(QStringLiteral("History 2"), QRect(50, 60, 700, 500));

    KLWindowRestoration::AutoSave();
    ASSERT_TRUE(dialogs.empty());

    auto entry = [](const QRect& frame, const QString& title, const QJsonValue& contents) {
        return QJsonObject{{QStringLiteral("dimensions"), KLWindowRestoration::dimensionsText(frame)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("classIdentifier"), QStringLiteral("sleepHistoryViewer")},
                           {QStringLiteral("contents"), contents}};
    };
    // A document entry has the same keys plus fileURL. Its contents is null because report->kept
    // was never set.
    QJsonObject reportEntry = entry(report->frameGeometry(), QStringLiteral("night 1"), QJsonValue());
    reportEntry.insert(QStringLiteral("fileURL"), QUrl::fromLocalFile(reportPath).toString(QUrl::FullyEncoded));
    const QJsonObject expected{{QStringLiteral("0"), entry(front->frameGeometry(), QStringLiteral("History"), front->kept)},
                               {QStringLiteral("1"), reportEntry},
                               {QStringLiteral("2"), entry(back->frameGeometry(), QStringLiteral("History 2"), QJsonValue())}};
    const QByteArray written = fileText();
    // An exact byte match requires compact output with QJsonObject's sorted keys, so the entries
    // appear as "0", "1", "2".
    EXPECT_EQ(written, QJsonDocument(expected).toJson(QJsonDocument::Compact));
    EXPECT_FALSE(written.contains('\n'));
    EXPECT_TRUE(written.contains("%20")) << written.constData();

    // Deleting every window stands in for quitting, so the reopened windows are the only ones
    // left.
    for (fw::Window* window : fw::Window::openWindows())
        delete window;
    reopen();
    // Lets anything the restoration scheduled on the manual clock run before the reopened windows
    // are checked.
    clock_.advance(1);

    // "2" first, then the document of "1", then the front window "0" last.
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->windowTitle(), QStringLiteral("History 2"));
    EXPECT_EQ(made[1]->windowTitle(), QStringLiteral("History"));
    EXPECT_EQ(made[1]->restoredWith, QJsonValue(QJsonObject{{QStringLiteral("selectedItem"), 42}}));
    EXPECT_EQ(made[0]->restoredWith, QJsonValue());
    // Restored unchanged because (100, 120, 800, 600) already lies inside the available area (0,
    // 25, 1920, 1055).
    EXPECT_EQ(made[1]->frameGeometry(), QRect(100, 120, 800, 600));
    EXPECT_TRUE(made[1]->isVisible());
    EXPECT_EQ(app_.opened, QStringList{QFileInfo(reportPath).absoluteFilePath()});
    ASSERT_EQ(app_.documents.size(), 1);
    EXPECT_EQ(app_.documents[0]->frameGeometry(), QRect(300, 200, 500, 400));
    EXPECT_TRUE(restored);
    EXPECT_EQ(KLWindowRestoration::status, KLWindowRestoration::statusValue::reopened);
    // The document consumed its entry.
    EXPECT_FALSE(KLWindowRestoration::restoreWindowData(*app_.documents[0], QFileInfo(reportPath)));
}

TEST_F(WindowRestoration, NothingToStoreWritesAnEmptyObjectAndReopensNothing)
{
    makeWindow(QStringLiteral("Preferences"), QRect(10, 30, 300, 200))->excluded = true;
    KLWindowRestoration::AutoSave();
    // A save with nothing to keep still writes the file, as an empty object rather than no file.
    EXPECT_EQ(fileText(), QByteArray("{}"));
    reopen();
    EXPECT_FALSE(restored);
    // An empty object reopens nothing: no class is asked for and status stays idle.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(KLWindowRestoration::status, KLWindowRestoration::statusValue::idle);
}

TEST_F(WindowRestoration, DimensionsTextKeepsNegativeOrigins)
{
    // The format is "x y width height" separated by spaces, with a minus sign kept on either
    // origin.
    EXPECT_EQ(KLWindowRestoration::dimensionsText(QRect(-1200, 100, 800, 600)), QStringLiteral("-1200 100 800 600"));
    EXPECT_EQ(KLWindowRestoration::dimensionsText(QRect(5, -20, 1600, 1200)), QStringLiteral("5 -20 1600 1200"));
}

TEST_F(WindowRestoration, PlacesWindowsOnTheirScreenAndKeepsThemOnScreen)
{
    // The main screen, and one to its left that is taller.
    screens = {{QRect(0, 0, 1920, 1080), QRect(0, 25, 1920, 1055)},
               {QRect(-1280, -200, 1280, 1400), QRect(-1280, -200, 1280, 1380)}};
    // Each case starts from a window at (7, 8, 90, 80), so any change comes from setBounds.
    struct Case {
        const char* name;
        const char* dimensions;
        QRect expected;
    } const cases[] = {
        {"on the main screen", "100 120 800 600", QRect(100, 120, 800, 600)},
        {"on the left screen", "-1200 100 800 600", QRect(-1200, 100, 800, 600)},
        {"fractions are cut off", "100.9 120.2 800.7 600.5", QRect(100, 120, 800, 600)},
        {"its screen has gone", "-5000 100 800 600", QRect(0, 100, 800, 600)},
        {"beyond the right edge", "4000 100 800 600", QRect(1870, 100, 800, 600)},
        {"above the available area", "100 0 800 600", QRect(100, 25, 800, 600)},
        {"below the available area", "100 5000 800 600", QRect(100, 1080, 800, 600)},
        {"taller than the screen", "100 120 800 2000", QRect(100, 120, 800, 1055)},
        {"centre on the left screen, top above it", "-1200 -300 800 600", QRect(0, 25, 800, 600)},
    };
    // The expected frames show the rules. Fractions are cut off (100.9 becomes 100). A lost screen
    // moves x to 0. x = 4000 stops at 1870, leaving 50 of the 800 pixels on the 1920-wide screen.
    // y is held between 25 and 1080, and height is capped at 1055. A centre of (-800, 0) lies
    // inside the left screen, yet with the top-left corner (-1200, -300) outside both screens the
    // window lands at (0, 25) on the main screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestorableTestWindow* window = makeWindow(QStringLiteral("w"), QRect(7, 8, 90, 80));
        KLWindowRestoration::setBounds(*window, QString::fromLatin1(c.dimensions));
        EXPECT_EQ(window->frameGeometry(), c.expected);
    }
}

TEST_F(WindowRestoration, DimensionsThatAreNotFourNumbersLeaveTheWindowWhereItIs)
{
    // Covers an empty string, three numbers, non-numbers, NaN, and 1e300, which is far beyond the
    // range of a pixel coordinate.
    for (const char* dimensions : {"", "100 120 800", "a b c d", "100 120 800 nan", "1e300 0 10 10"}) {
        SCOPED_TRACE(dimensions);
        RestorableTestWindow* window = makeWindow(QStringLiteral("w"), QRect(7, 8, 90, 80));
        KLWindowRestoration::setBounds(*window, QString::fromLatin1(dimensions));
        EXPECT_EQ(window->frameGeometry(), QRect(7, 8, 90, 80));
    }
    // Only the last message is checked; it comes from the final case.
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("KLWindowRestoration.setBounds ignored the dimensions")));
}

TEST_F(WindowRestoration, PendingDataWaitsForItsFileAndIsAppliedOnce)
{
    QTemporaryDir documents;
    const QString path = documents.filePath(QStringLiteral("a.sleepHistory"));
    QFile(path).open(QIODevice::WriteOnly);
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // The top-level JSON here is an array, not the index-keyed object AutoSave writes, and it is
    // still read.
    writeFile("[{\"fileURL\":\"" + url.toUtf8() + "\",\"dimensions\":\"10 40 300 200\",\"contents\":{\"k\":1}}]");
    // The document opened no window at launch: its entry waits for the user to open it.
    app_.opensWindows = false;
    reopen();
    EXPECT_TRUE(restored);
    EXPECT_EQ(app_.opened.size(), 1);

    RestorableTestWindow* other = makeWindow(QStringLiteral("other"), QRect(7, 8, 90, 80));
    // Neither a different file nor no file, for a window with no document, matches the entry. The
    // window's frame and data stay untouched.
    EXPECT_FALSE(KLWindowRestoration::restoreWindowData(*other, QFileInfo(documents.filePath(QStringLiteral("b")))));
    EXPECT_FALSE(KLWindowRestoration::restoreWindowData(*other, std::nullopt));
    EXPECT_EQ(other->frameGeometry(), QRect(7, 8, 90, 80));
    EXPECT_FALSE(other->restoredWith);

    // Without a file the window's own represented file is the key.
    RestorableTestWindow* opened = makeWindow(QStringLiteral("a"), QRect(7, 8, 90, 80));
    ns::Ref<ns::Document> document = KIV::NSDocumentCreateFromFolderItem(QFileInfo(path));
    KIV::setNSDocument(*opened, document.get());
    // With std::nullopt the key is the file of the window's attached document.
    EXPECT_TRUE(KLWindowRestoration::restoreWindowData(*opened, std::nullopt));
    EXPECT_EQ(opened->frameGeometry(), QRect(10, 40, 300, 200));
    EXPECT_EQ(opened->restoredWith, QJsonValue(QJsonObject{{QStringLiteral("k"), 1}}));
    // The entry was consumed by the previous call, so asking again for the same file fails.
    EXPECT_FALSE(KLWindowRestoration::restoreWindowData(*opened, QFileInfo(path)));
}

TEST_F(WindowRestoration, ADocumentWindowThatRefusesItsDataAnswersFalse)
{
    QTemporaryDir documents;
    const QString path = documents.filePath(QStringLiteral("a.sleepHistory"));
    QFile(path).open(QIODevice::WriteOnly);
    app_.opensWindows = false;
    // toEncoded writes the URL in a different form from the FullyEncoded string used elsewhere;
    // this local path has no characters that need escaping.
    writeFile("{\"0\":{\"fileURL\":\"" + QUrl::fromLocalFile(path).toEncoded() + "\",\"contents\":null}}");
    reopen();
    RestorableTestWindow* window = makeWindow(QStringLiteral("a"), QRect(7, 8, 90, 80));
    window->refuses = true;
    // A refusing window makes restoreWindowData answer false, although restoreData was still
    // called with the null contents.
    EXPECT_FALSE(KLWindowRestoration::restoreWindowData(*window, QFileInfo(path)));
    EXPECT_EQ(window->restoredWith, QJsonValue());
}

TEST_F(WindowRestoration, EntriesThatCannotBeReopenedAreLoggedAndTheOthersGoOn)
{
    // Entry "0" has only three numbers in its dimensions. Entry "1" names a missing file and entry
    // "2" an unparsable URL. Entry "3" names a class the factory rejects, and entry "4" is not an
    // object.
    writeFile(R"({"0":{"dimensions":"1 2 3","title":"kept","classIdentifier":"sleepHistoryViewer","contents":[1]},)"
              R"("1":{"fileURL":"file:///nowhere/gone.sleepEvent","dimensions":"0 0 10 10"},)"
              R"("2":{"fileURL":"not a url"},)"
              R"("3":{"dimensions":"0 0 10 10","title":"x","classIdentifier":"aboutWindow","contents":null},)"
              R"("4":"not an entry"})");
    reopen();
    // The order shows entries are processed back to front: key "3" (aboutWindow) is asked for
    // before key "0". Entry "4" never reaches the factory.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("aboutWindow"), QStringLiteral("sleepHistoryViewer")}));
    EXPECT_TRUE(log.contains(QStringLiteral("KLWindowRestoration.constructor unable to create new window for class \"aboutWindow\".")));
    EXPECT_TRUE(log.contains(QStringLiteral("KLWindowRestoration.constructor failed to restore the file file:///nowhere/gone.sleepEvent")));
    EXPECT_TRUE(log.contains(QStringLiteral("KLWindowRestoration.constructor failed to restore the file not a url")));
    // Neither file entry reached OpenDocument.
    EXPECT_TRUE(app_.opened.isEmpty());
    // The window with unusable dimensions still reopens, where it was made; contents that
    // are not an object count as none.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0]->windowTitle(), QStringLiteral("kept"));
    EXPECT_EQ(made[0]->restoredWith, QJsonValue());
    EXPECT_TRUE(restored);
    EXPECT_EQ(KLWindowRestoration::status, KLWindowRestoration::statusValue::reopened);
    // Failures in single entries are only logged; they never produce a dialog.
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(WindowRestoration, AWindowThatRefusesIsClosedAndDoesNotCount)
{
    writeFile(R"({"0":{"dimensions":"0 0 10 10","title":"x","classIdentifier":"sleepHistoryViewer","contents":null}})");
    KLWindowRestoration restoration([this](const QString&) -> fw::Window* {
        auto* window = fw::Window::create<RestorableTestWindow>();
        window->refuses = true;
        made << window;
        return window;
    });
    EXPECT_FALSE(restoration.restored);
    ASSERT_EQ(made.size(), 1);
    // Either the window was deleted or it is no longer open. Both count as closed.
    EXPECT_TRUE(made[0].isNull() || !made[0]->isOpen());
    EXPECT_EQ(KLWindowRestoration::status, KLWindowRestoration::statusValue::idle);
}

TEST_F(WindowRestoration, WithoutAHandlerNoClassWindowReopens)
{
    writeFile(R"({"0":{"dimensions":"0 0 10 10","title":"x","classIdentifier":"sleepHistoryViewer","contents":null}})");
    KLWindowRestoration restoration;
    // Without a factory, each class entry is logged as impossible to create, and nothing counts as
    // restored.
    EXPECT_FALSE(restoration.IsEventImplemented(QStringLiteral("windowByClassIdentifier")));
    EXPECT_FALSE(restoration.restored);
    EXPECT_TRUE(log.contains(QStringLiteral("KLWindowRestoration.constructor unable to create new window for class \"sleepHistoryViewer\".")));
}

TEST_F(WindowRestoration, AnUnreadableFileIsReportedAndLeftAlone)
{
    // An empty file counts as unreadable here, unlike a missing file, which
    // NoFileReopensNothingQuietly shows to be quiet.
    for (const QByteArray& text : {QByteArray("not json"), QByteArray("{\"0\":"), QByteArray("\"text\""), QByteArray("")}) {
        SCOPED_TRACE(text.constData());
        dialogs.clear();
        writeFile(text);
        reopen();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].message, QStringLiteral("Unable to restore windows"));
        EXPECT_TRUE(dialogs[0].explanation.startsWith(
            QStringLiteral("Couldn't read the window restoration data.\nKLWindowRestoration.constructor")));
        EXPECT_FALSE(restored);
        EXPECT_EQ(KLWindowRestoration::status, KLWindowRestoration::statusValue::idle);
        // The unreadable file is not deleted or rewritten.
        EXPECT_EQ(fileText(), text);
    }
}

TEST_F(WindowRestoration, NoFileReopensNothingQuietly)
{
    reopen();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(restored);
    EXPECT_EQ(KLWindowRestoration::status, KLWindowRestoration::statusValue::idle);
}

TEST_F(WindowRestoration, TheOptionKeyAsksFirst)
{
    const QByteArray text = R"({"0":{"dimensions":"0 0 10 10","title":"x","classIdentifier":"sleepHistoryViewer","contents":null}})";
    writeFile(text);
    optionDown = true;
    answerWith = fw::DialogButton::Cancel;
    // Cancel answers the option-key question, so no class is asked for and the file stays as
    // written.
    reopen();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].message,
              QStringLiteral("Would you like to re-open the windows that were open last time the application was used?"));
    EXPECT_EQ(dialogs[0].actionCaption, QStringLiteral("Re-open Windows"));
    EXPECT_EQ(dialogs[0].cancelCaption, QStringLiteral("Don't Re-open"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(fileText(), text);

    answerWith = fw::DialogButton::Action;
    // The kept file lets a second launch that confirms reopen the window.
    reopen();
    EXPECT_EQ(asked, QStringList{QStringLiteral("sleepHistoryViewer")});
}

TEST_F(WindowRestoration, AtQuitTheFileIsKeptOrDeletedAsTheSystemSays)
{
    makeWindow(QStringLiteral("History"), QRect(100, 120, 800, 600));
    // True keeps the windows at quit: the file is written with entry "0".
    Foundation::NSUserDefaults_standard->setBool(true, QStringLiteral("NSQuitAlwaysKeepsWindows"));
    KLWindowRestoration::storeOpenWindows();
    EXPECT_TRUE(fileText().startsWith("{\"0\":"));

    Foundation::NSUserDefaults_standard->setBool(false, QStringLiteral("NSQuitAlwaysKeepsWindows"));
    // False deletes the file, so the next launch finds nothing and shows no dialog.
    KLWindowRestoration::storeOpenWindows();
    EXPECT_FALSE(QFile::exists(restorationPath()));
    reopen();
    EXPECT_FALSE(restored);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(WindowRestoration, AFailedSaveIsShownAndKeepsTheOldFile)
{
    makeWindow(QStringLiteral("History"), QRect(100, 120, 800, 600));
    // A folder where the file should be: the save cannot replace it.
    QDir().mkpath(restorationPath() + QStringLiteral("/inside"));
    KLWindowRestoration::AutoSave();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].message, QStringLiteral("Unable to store window restoration data"));
    // The explanation starts with the failing path and a newline, and later names AutoSave. The
    // directory is left in place.
    EXPECT_TRUE(dialogs[0].explanation.startsWith(QStringLiteral("Failed to write the data to the file: ") + restorationPath()
                                                  + QLatin1Char('\n')))
        << dialogs[0].explanation.toStdString();
    EXPECT_TRUE(dialogs[0].explanation.contains(QStringLiteral("KLWindowRestoration.AutoSave")));
    EXPECT_TRUE(QFileInfo(restorationPath() + QStringLiteral("/inside")).isDir());
}

}
