/*
 * Tests msgBoxError and showInFinder. The fixture records dialog requests and answers them with a
 * chosen button, and it gathers every Qt log message into a list. UrlRecorder catches the file
 * URLs passed to QDesktopServices, so revealing a file can be checked without opening a file
 * manager. Together the cases cover the explanation format, button captions that depend on whether
 * the file exists, a dialog deferred to a later clock step when raised from a fw::Thread, and the
 * error dialog shown for a null file reference.
 */
#include "kit/KIVErrorDialogs.h"

#include "KitFixture.h"
#include "fw/Scheduler.h"
#include "fw/Thread.h"
#include "kit/KIVDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Records what the kit asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Once this object is the handler for the file scheme, QDesktopServices::openUrl calls for
    // file URLs go to open() by name. open therefore has to stay Q_INVOKABLE with this signature.
    // The destructor unregisters the handler so that nothing calls a recorder after it is
    // destroyed.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Keeps local paths rather than URLs, so tests can compare them with folder paths.
    Q_INVOKABLE void open(const QUrl& url) { opened << url.toLocalFile(); }
    QStringList opened;
};

// Collects the lines the kit writes to the system log.
QStringList* gLog = nullptr;
// Every message text is kept, whatever its type or context.
void collectLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (gLog)
        gLog->append(text);
}

class KIVErrorDialogs : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        savedName_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Nocturo"));
        previous_ = KIV::setDialogRunner([this](const fw::DialogRequest& request) {
            requests.push_back(request);
            fw::DialogAnswer answer;
            answer.button = button;
            return answer;
        });
        gLog = &log;
        // TearDown reinstalls the previous handler before clearing gLog, so no message is
        // collected into a list that is being torn down.
        previousHandler_ = qInstallMessageHandler(collectLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler_);
        gLog = nullptr;
        KIV::setDialogRunner(previous_);
        QCoreApplication::setApplicationName(savedName_);
        KitFixture::TearDown();
    }
    // The tail expected at the end of every explanation: a fixed app version line, then the OS
    // product and build versions read from platform::systemInfo().
    QString versionLines() const
    {
        return QStringLiteral("App Version: 1.5.0 (130)\nmacOS ") + platform::systemInfo().productVersion
               + QStringLiteral(" (Build ") + platform::systemInfo().buildVersion + u')';
    }

    std::vector<fw::DialogRequest> requests;
    fw::DialogButton button = fw::DialogButton::Action;
    QStringList log;
    QTemporaryDir dir_;

private:
    QString savedName_;
    KIV::DialogRunner previous_;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(KIVErrorDialogs, DialogTextsAndButtons)
{
    const QString existing = dir_.filePath(QStringLiteral("sleepHistory.sqlite"));
    // Creates an empty file so that this name exists, while deleted is never created.
    QFile(existing).open(QIODevice::WriteOnly);
    struct Case {
        const char* context;
        std::optional<QFileInfo> file;
        fw::DialogButton pressed;
        const char* action;
        const char* cancel;
        bool reveals;
    };
    // With no file, or a file that does not exist, the dialog shows only "Darn It" and no cancel
    // button. An existing file offers Show "<name>" plus Cancel, and the folder is revealed only
    // when Action is pressed. An empty context still leaves its line break in the explanation.
    const Case cases[] = {
        {"App.OpenDocument", std::nullopt, fw::DialogButton::Action, "Darn It", "", false},
        {"App.OpenDocument", QFileInfo(dir_.filePath(QStringLiteral("deleted"))), fw::DialogButton::Action, "Darn It",
         "", false},
        {"sleepTracker.connect", QFileInfo(existing), fw::DialogButton::Cancel, "Show \"sleepHistory.sqlite\"", "Cancel",
         false},
        {"", QFileInfo(existing), fw::DialogButton::Action, "Show \"sleepHistory.sqlite\"", "Cancel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // A new recorder for each case means opened holds only that case's URLs.
        UrlRecorder desktop;
        requests.clear();
        button = c.pressed;
        KIV::msgBoxError(QStringLiteral("Unable to open the history"), QStringLiteral("disk I/O error"),
                         QString::fromUtf8(c.context), c.file);
        ASSERT_EQ(requests.size(), 1u);
        const fw::DialogRequest& shown = requests[0];
        EXPECT_EQ(shown.title, QStringLiteral("Nocturo"));
        EXPECT_EQ(shown.icon, fw::DialogIcon::Caution);
        EXPECT_EQ(shown.message, QStringLiteral("Unable to open the history"));
        EXPECT_EQ(shown.explanation,
                  QStringLiteral("disk I/O error\n") + QString::fromUtf8(c.context) + QStringLiteral("\n\n") + versionLines());
        EXPECT_EQ(shown.actionCaption, QString::fromUtf8(c.action));
        EXPECT_EQ(shown.cancelCaption, QString::fromUtf8(c.cancel));
        // Revealing opens the folder that contains the file, not the file itself.
        EXPECT_EQ(desktop.opened, c.reveals ? QStringList{dir_.path()} : QStringList{});
    }
}

TEST_F(KIVErrorDialogs, FromACooperativeThreadTheDialogOpensOnTheMainThreadLater)
{
    fw::ManualClock clock;
    kit::setApplication(nullptr);
    bool returned = false;
    auto thread = std::make_shared<fw::Thread>();
    thread->setRunHandler([&](fw::Thread&) {
        KIV::msgBoxError(QStringLiteral("Unable to save the note"), QStringLiteral("locked"),
                         QStringLiteral("noteEditor.save"), QFileInfo(dir_.path()));
        returned = true;
    });
    thread->Start();
    // After one turn the thread body has finished: msgBoxError returned without showing anything.
    clock.turn();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(requests.empty());

    // Advancing the clock by one runs the deferred KIV.msgBoxErrorDelayed, which logs its own name
    // and then shows the dialog.
    clock.advance(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message, QStringLiteral("Unable to save the note"));
    EXPECT_TRUE(requests[0].explanation.startsWith(QStringLiteral("locked\nnoteEditor.save\n\n")));
    // The file passed is the test folder, which exists, so the Show caption is offered.
    EXPECT_TRUE(requests[0].actionCaption.startsWith(QStringLiteral("Show \"")));
    EXPECT_TRUE(log.contains(QStringLiteral("KIV.msgBoxErrorDelayed")));
}

TEST_F(KIVErrorDialogs, DelayedCallIgnoresAValueOfAnotherKind)
{
    // A plain string is not the value msgBoxErrorDelayed expects, so it only logs its name.
    KIV::msgBoxErrorDelayed(QStringLiteral("not a pair"));
    EXPECT_TRUE(requests.empty());
    // Exactly one line is logged, and no dialog is requested.
    EXPECT_EQ(log, QStringList{QStringLiteral("KIV.msgBoxErrorDelayed")});
}

TEST_F(KIVErrorDialogs, ShowInFinder)
{
    UrlRecorder desktop;
    // The parent folder gone was never created, yet its path is still handed to the desktop.
    KIV::showInFinder(QFileInfo(dir_.filePath(QStringLiteral("gone/report.sleepEvent"))));
    EXPECT_EQ(desktop.opened, QStringList{dir_.filePath(QStringLiteral("gone"))});

    // A null reference shows an error dialog with the context KIV.showInFinder and opens nothing
    // more, so opened still has its single entry.
    KIV::showInFinder(std::nullopt);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message, QStringLiteral("Cannot show the file"));
    EXPECT_TRUE(requests[0].explanation.startsWith(
        QStringLiteral("The file reference is null and broken, we don't even know what it is called at this point :(\n"
                       "KIV.showInFinder\n\n")));
    EXPECT_EQ(requests[0].actionCaption, QStringLiteral("Darn It"));
    EXPECT_EQ(desktop.opened.size(), 1);
}

}

#include "test_errordialogs.moc"
