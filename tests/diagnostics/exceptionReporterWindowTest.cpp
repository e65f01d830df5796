/*
 * Tests the exception reporter window. report() throws with recording on, passes the exception to
 * reportException and returns the window that method shows. The fixture replaces the reporter's
 * Option-key query and process exit with lambdas over option and exits. It also sends "file" URLs
 * opened through QDesktopServices to mails, so the buttons neither open nor quit anything. The
 * destructor undoes each hook, closes every open fw window and flushes deferred deletes, so each
 * test starts without leftovers. The tests check the layout, what each button does with the report
 * file, and the mail body's error ID.
 */
#include "diagnosticsTestScope.h"

#include "diagnostics/diagnosticsFolders.h"
#include "diagnostics/throwTrace.h"
#include "diagnostics/ui/KIVExceptionReporter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

__attribute__((noinline)) void diagnosticsTestRaisesInAnEvent()
{
    // This is the message the window tests expect after "message:".
    throw std::runtime_error("the history is gone");
}

namespace {

class exceptionReporterWindow : public diagnosticsTestScope {
protected:
    exceptionReporterWindow()
    {
        // The logs folder is created up front so that reportException can write its report file.
        QDir().mkpath(diagnosticsFolders::userLogs());
        // Capturing this makes the reporter read option when it is asked, so each case only has to
        // set option before report().
        KIVExceptionReporter::optionKeyDown = [this] { return option; };
        KIVExceptionReporter::exitProcess = [this](int status) { exits << status; };
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &mails, "open");
    }
    ~exceptionReporterWindow() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        KIVExceptionReporter::optionKeyDown = {};
        KIVExceptionReporter::exitProcess = {};
        // This closes any reporter a test left open, and sendPostedEvents then runs the deferred
        // deletions the close queued.
        for (fw::Window* window : fw::Window::openWindows())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    KIVExceptionReporter* report(const QString& reference = {})
    {
        throwTrace::setRecording(true);
        std::exception_ptr error;
        try {
            diagnosticsTestRaisesInAnEvent();
        } catch (...) {
            error = std::current_exception();
        }
        throwTrace::setRecording(false);
        // The name, mail address and reference pass through to the window, where they show as the
        // title, emailAddress and the first line of errorReport.
        return KIVExceptionReporter::reportException(error, "Kelvane", "support@kelvane.com", reference);
    }

    diagnosticsMailRecorder mails;  // also records the folders shown
    bool option = false;
    // These are the exit statuses the reporter asked for, in order.
    QList<int> exits;
};

TEST_F(exceptionReporterWindow, ShowsTheReportWithItsTitleAndGrowsWithIt)
{
    // A QPointer becomes null once the window is deleted, which is how the button test tells
    // whether a press closed it.
    QPointer<KIVExceptionReporter> window = report("sessionTracker.stopTrackingDelayed.Update battery information");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Nocturo");
    EXPECT_TRUE(QFileInfo::exists(window->currentReportFile));
    EXPECT_EQ(window->emailAddress, "support@kelvane.com");
    EXPECT_TRUE(window->errorReport.startsWith(
        "sessionTracker.stopTrackingDelayed.Update battery information\nstd::runtime_error: 0 message:the history is gone\n"));
    const QString shown = window->explanation().toPlainText();
    EXPECT_TRUE(shown.startsWith("Sorry, Nocturo has encountered a problem. Please click \"Send Report\" to share this "
                                 "report with Kelvane.\n\n"));
    EXPECT_TRUE(shown.contains("diagnosticsTestRaisesInAnEvent"));
    EXPECT_TRUE(shown.contains(" - macOS 14.5 (Build 23F79)"));
    const QRect text = window->explanation().geometry();
    // The text must be at least as tall as its content, within one pixel. The window is the text's
    // bottom plus 74 pixels tall, and the buttons sit 40 pixels above its bottom edge. For
    // example, a text bottom of 226 gives a 300-pixel window with buttons starting at 260.
    EXPECT_GE(text.height(), int(window->explanation().document()->size().height()) - 1);
    EXPECT_EQ(window->height(), text.bottom() + 1 + 73);
    EXPECT_EQ(window->height() - window->actionButton().geometry().top(), 40) << "the buttons follow the bottom edge";
    EXPECT_TRUE(window->actionButton().isDefault());

    // A screenshot is saved under the build folder, and a failed save fails the test.
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().toImage().save(folder + "/exceptionReporter.png"));
}

TEST_F(exceptionReporterWindow, EachButtonRemovesTheReportFileAndOptionOnlyRevealsIt)
{
    struct Case {
        const char* what;
        bool option;
        bool noFile;
        std::function<void(KIVExceptionReporter&)> press;
        bool mailed;
        bool closed;
        bool exited;
        const char* logged;  // the removal's log line, or none
    };
    // Send Report and Return mail the report and close the window. Without a file, the window
    // still mails and closes but logs no removal. Option-click only reveals the folder and keeps
    // both the window and the file. Escape closes without mailing. Quit Now asks for exit status 0
    // and leaves the window open. Every case except Option removes the file.
    const Case cases[] = {
        {"Send Report", false, false, [](KIVExceptionReporter& w) { w.actionButton().click(); }, true, true, false,
         "KIVExceptionReporter.actionButton.Action removed report file at "},
        {"Return", false, false, [](KIVExceptionReporter& w) { QTest::keyClick(&w, Qt::Key_Return); }, true, true, false,
         "KIVExceptionReporter.actionButton.Action removed report file at "},
        {"Send Report without a file", false, true, [](KIVExceptionReporter& w) { w.actionButton().click(); }, true, true,
         false, nullptr},
        {"Option-click", true, false, [](KIVExceptionReporter& w) { w.actionButton().click(); }, false, false, false,
         nullptr},
        {"Escape", false, false, [](KIVExceptionReporter& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false, true, false,
         "KIVExceptionReporter.cancelButton.Action removed report file at "},
        {"Quit Now", false, false, [](KIVExceptionReporter& w) { w.quitButton().click(); }, false, false, true,
         "KIVExceptionReporter.quitButton.Action removed report file at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A breadcrumb is stored first so that the Quit Now case can show the exit path removes
        // it.
        storeBreadcrumb({{"BootSessionUUID", "B"}});
        mails.links.clear();
        exits.clear();
        option = c.option;
        QPointer<KIVExceptionReporter> window = report();
        ASSERT_TRUE(window);
        const QString file = window->currentReportFile;
        if (c.noFile)
            QFile::remove(file);
        // The log's size is noted so that only the lines the press adds are searched.
        const qsizetype logged = log.lines().size();
        c.press(*window);
        // Closing defers deletion, so flushing here lets window.isNull() show whether the press
        // closed the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(QFileInfo::exists(file), c.option) << "only Option leaves the file";
        EXPECT_EQ(window.isNull(), c.closed);
        const QStringList lines = log.lines().mid(logged);
        // When a removal line is expected, it must end with the exact file path. value(0) gives an
        // empty string when no line matched.
        EXPECT_EQ(lines.filter("removed report file at ").value(0), c.logged ? c.logged + file : QString());
        if (c.option) {
            ASSERT_EQ(mails.links.size(), 1);
            EXPECT_EQ(mails.links.first().toLocalFile(), QFileInfo(file).path()) << "the file's folder is shown";
        } else if (c.mailed) {
            ASSERT_EQ(mails.links.size(), 1);
            EXPECT_TRUE(mails.links.first().toString().startsWith("mailto:support@kelvane.com?subject="));
            // This prefix matches what mailBody builds, as checked in
            // TheErrorIDIsTheReportsDigest.
            EXPECT_TRUE(mails.lastBody().startsWith("\n\nError ID: ")) << mails.lastBody().toStdString();
        } else {
            EXPECT_TRUE(mails.links.isEmpty());
        }
        EXPECT_EQ(exits, c.exited ? QList<int>{0} : QList<int>{});
        if (c.exited)
            EXPECT_FALSE(defaults.defaults->objectForKey(KIVAppDiagnostics::kBreadcrumbKey));
        // Windows left open are closed so that the next case starts from a single new window.
        if (window)
            window->close();
    }
}

TEST_F(exceptionReporterWindow, TheErrorIDIsTheReportsDigest)
{
    const QString report = QStringLiteral("E: 1\nmain");
    const QString body = KIVExceptionReporter::mailBody(report);
    // The error ID is the upper-case hex MD5 digest of the report's UTF-8 bytes, so 16 bytes give
    // 32 characters, followed by a newline and the report itself.
    EXPECT_EQ(body, "\n\nError ID: "
                        + QString::fromLatin1(QCryptographicHash::hash(report.toUtf8(), QCryptographicHash::Md5).toHex().toUpper())
                        + "\n" + report);
    // The same report yields the same body, while one added space changes the digest.
    EXPECT_EQ(KIVExceptionReporter::mailBody(report), body);
    EXPECT_NE(KIVExceptionReporter::mailBody(report + " "), body);
}

}
