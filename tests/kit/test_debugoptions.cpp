/*
 * Tests the debug options dialog without any real window. The fixture installs a dialog runner
 * that records each request and answers with the button the test picked. Cancel changes nothing,
 * Alternate removes the stored preferences together with their file, and Action turns on detailed
 * logging and starts a capture whose output lands in a dated file on the Desktop. TearDown puts
 * back the application name, the dialog runner, the command resolver and the logging flag, so no
 * test leaks state into the next.
 */
#include "kit/KIVDebugOptions.h"

#include "KitFixture.h"
#include "fw/Date.h"
#include "fw/Shell.h"
#include "kit/KIVDialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class KIVDebugOptions : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        savedName_ = QCoreApplication::applicationName();
        // The application name feeds the dialog title, the message and the log file name that the
        // tests check.
        QCoreApplication::setApplicationName(QStringLiteral("Nocturo Sleep"));
        // setDialogRunner returns the runner it replaced, which is kept so that TearDown can
        // reinstall it.
        previous_ = KIV::setDialogRunner([this](const fw::DialogRequest& request) {
            requests.push_back(request);
            fw::DialogAnswer answer;
            answer.button = button;
            return answer;
        });
        // useDetailedLogging is global and the Action button sets it, so it is reset both here and
        // in TearDown.
        KIV::useDetailedLogging = false;
    }
    void TearDown() override
    {
        // Removes the resolver that the logging test installs, so later tests reach the real
        // programs.
        fw::Shell::setCommandResolver({});
        KIV::useDetailedLogging = false;
        KIV::setDialogRunner(previous_);
        QCoreApplication::setApplicationName(savedName_);
        KitFixture::TearDown();
    }

    std::vector<fw::DialogRequest> requests;
    // The answer given to every request, which tests set before calling debugOptionsPresent.
    fw::DialogButton button = fw::DialogButton::Cancel;

private:
    QString savedName_;
    KIV::DialogRunner previous_;
};

TEST_F(KIVDebugOptions, TheDialog)
{
    KIV::debugOptionsPresent();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Nocturo Sleep"));
    EXPECT_EQ(requests[0].message, QStringLiteral("Nocturo Sleep debug options"));
    EXPECT_EQ(requests[0].explanation,
              QStringLiteral("These options can help to figure out the causes of some difficult to diagnose issues."));
    EXPECT_EQ(requests[0].actionCaption, QStringLiteral("Enable logging"));
    EXPECT_EQ(requests[0].alternateCaption, QStringLiteral("Reset Preferences"));
    EXPECT_EQ(requests[0].cancelCaption, QStringLiteral("Cancel"));
}

TEST_F(KIVDebugOptions, ResetPreferencesRemovesTheDomain)
{
    fw::UserDefaults& standard = fw::UserDefaults::standardUserDefaults();
    // Storing a value makes sure the preferences file exists before the reset is tried.
    standard.setBool(true, QStringLiteral("nocturo.calendarView.show14Days"));
    ASSERT_TRUE(QFile::exists(standard.filePath()));

    button = fw::DialogButton::Cancel;
    KIV::debugOptionsPresent();
    EXPECT_TRUE(standard.boolForKey(QStringLiteral("nocturo.calendarView.show14Days")));

    button = fw::DialogButton::Alternate;
    KIV::debugOptionsPresent();
    EXPECT_FALSE(standard.boolForKey(QStringLiteral("nocturo.calendarView.show14Days")));
    // The reset deletes the whole file, not just the one key.
    EXPECT_FALSE(QFile::exists(standard.filePath()));
    // Resetting the preferences does not turn on logging.
    EXPECT_FALSE(KIV::useDetailedLogging);
}

TEST_F(KIVDebugOptions, EnableLoggingCapturesToTheDesktop)
{
    QTemporaryDir tools;
    const QString tool = tools.filePath(QStringLiteral("log"));
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script prints its arguments after the word captured, so the log file records the exact
    // command line the kit used.
    script.write("#!/bin/sh\necho \"captured $*\"\n");
    script.close();
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Only /usr/bin/log resolves to the script, and any other program resolves to an empty string.
    fw::Shell::setCommandResolver([tool](const QString& program) {
        return program == QLatin1String("/usr/bin/log") ? tool : QString();
    });

    button = fw::DialogButton::Action;
    KIV::debugOptionsPresent();
    EXPECT_TRUE(KIV::useDetailedLogging);

    const fw::Date today;
    // The expected name is the Desktop under the fixture's home_, then the application name, an
    // underscore, and today's date written as a four-digit year and two-digit month and day.
    const QString file = home_.path() + QStringLiteral("/Desktop/Nocturo Sleep_")
                         + QString::asprintf("%04d-%02d-%02d.log", today.Year(), today.Month(), today.Day());
    // The capture runs in the background, so this polls for up to ten seconds, pumping events for
    // 50 ms at a time, until the file has content.
    QDeadlineTimer deadline(10000);
    QByteArray captured;
    while (captured.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            captured = f.readAll();
    }
    // The expected arguments are stream, then --process with this test's own process id, then
    // --style compact.
    EXPECT_EQ(captured, "captured stream --process " + QByteArray::number(QCoreApplication::applicationPid())
                            + " --style compact\n");
}

}
