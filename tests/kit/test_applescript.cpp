/*
 * Tests the kit's AppleScript layer. It covers building a privileged "do shell script" statement
 * from a command and prompt, and running it behind an authorisation dialog answered by
 * PromptScript. It also covers running the few statements appleScriptExecute accepts, turning
 * runner outcomes into codes and texts, and refusing calls from an fw::Thread. The dialog runner,
 * AppleScript runner and shell command resolver are global hooks, so each test restores the
 * previous one. Commands really run in a shell inside temporary directories.
 */
#include "kit/KIVAppleScript.h"

#include "fw/Scheduler.h"
#include "fw/Shell.h"
#include "fw/Thread.h"
#include "kit/KIVDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Answers the authorisation prompt with a fixed button and records what it showed.
class PromptScript {
public:
    explicit PromptScript(fw::DialogButton button)
    {
        // The lambda captures this, so the PromptScript must outlive every call that could raise a
        // dialog. The destructor reinstalls the previous runner.
        previous_ = KIV::setDialogRunner([this, button](const fw::DialogRequest& request) {
            requests.push_back(request);
            fw::DialogAnswer answer;
            answer.button = button;
            return answer;
        });
    }
    ~PromptScript() { KIV::setDialogRunner(previous_); }
    std::vector<fw::DialogRequest> requests;

private:
    KIV::DialogRunner previous_;
};

// A blank or spaces-only prompt drops the "with prompt" clause, while any other prompt is kept
// with its spaces. Double quotes become \" and each backslash is doubled, so \"x\" becomes
// \\\"x\\\". A newline passes through unescaped.
TEST(KIVAppleScript, StatementQuotesCommandAndPrompt)
{
    struct Case {
        const char* command;
        const char* prompt;
        const char* statement;
    };
    const Case cases[] = {
        {"/usr/bin/pmset -a powernap 1", "",
         R"(do shell script "/usr/bin/pmset -a powernap 1" with administrator privileges)"},
        {"/usr/bin/pmset -a powernap 1", "   ",
         R"(do shell script "/usr/bin/pmset -a powernap 1" with administrator privileges)"},
        {"echo \"a b\"", " Approve, please. ",
         R"(do shell script "echo \"a b\"" with prompt " Approve, please. " with administrator privileges)"},
        {R"(echo \"x\")", "",
         R"(do shell script "echo \\\"x\\\"" with administrator privileges)"},
        {R"(printf '%s' 'C:\temp\')", "Say \"yes\"",
         R"(do shell script "printf '%s' 'C:\\temp\\'" with prompt "Say \"yes\"" with administrator privileges)"},
        {"echo 1\necho 2", "", "do shell script \"echo 1\necho 2\" with administrator privileges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(KIV::appleScriptShellScriptStatement(QString::fromUtf8(c.command), QString::fromUtf8(c.prompt)),
                  QString::fromUtf8(c.statement));
    }
}

// Each path contains characters the shell would otherwise act on: quotes, backslashes, command
// substitution, variables, a newline followed by a command, and non-ASCII letters. shellQuoted
// must hand printf the path as one literal argument. The result therefore equals the path, and no
// pwned files appear.
TEST(KIVAppleScript, PathsReachTheShellUnchanged)
{
    QTemporaryDir dir;
    PromptScript approve(fw::DialogButton::Action);
    const QString paths[] = {
        dir.filePath(QStringLiteral("it's \"quoted\"")),
        dir.filePath(QStringLiteral("back\\slash\\")),
        dir.filePath(QStringLiteral("$(touch pwned) `touch pwned2` ${HOME}")),
        dir.filePath(QStringLiteral("two\nlines; rm -rf x")),
        dir.filePath(QStringLiteral("Ünïcode é")),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QString result;
        const QString command = QStringLiteral("printf '%s' ") + KIV::shellQuoted(path) + QStringLiteral(" > ")
                                + KIV::shellQuoted(dir.filePath(QStringLiteral("out"))) + QStringLiteral("; cat ")
                                + KIV::shellQuoted(dir.filePath(QStringLiteral("out")));
        // ASSERT stops the case on failure and prints result, which then holds the error text.
        ASSERT_EQ(KIV::appleScriptExecuteShellScriptWithAuthorization(command, QStringLiteral("Approve"), result), 0)
            << result.toStdString();
        EXPECT_EQ(result, path);
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned2"))));
}

// Cancel returns -128 with "User canceled.", and the command never runs because the marker is
// absent. The prompt becomes the Authorization dialog's message. Approve runs the command and
// returns "done" without echo's newline. A spaces-only prompt gives an empty message.
TEST(KIVAppleScript, AuthorizationPromptCancelAndApprove)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString command = QStringLiteral("touch ") + KIV::shellQuoted(marker) + QStringLiteral("; echo done");
    {
        PromptScript cancel(fw::DialogButton::Cancel);
        QString result;
        EXPECT_EQ(KIV::appleScriptExecuteShellScriptWithAuthorization(
                      command, QStringLiteral("Modifying the power management settings requires approval."), result),
                  -128);
        EXPECT_EQ(result, QStringLiteral("User canceled."));
        EXPECT_FALSE(QFile::exists(marker));
        ASSERT_EQ(cancel.requests.size(), 1u);
        EXPECT_EQ(cancel.requests[0].kind, fw::DialogKind::Authorization);
        EXPECT_EQ(cancel.requests[0].message, QStringLiteral("Modifying the power management settings requires approval."));
    }
    PromptScript approve(fw::DialogButton::Action);
    QString result;
    EXPECT_EQ(KIV::appleScriptExecuteShellScriptWithAuthorization(command, QStringLiteral("  "), result), 0);
    EXPECT_EQ(result, QStringLiteral("done"));
    EXPECT_TRUE(QFile::exists(marker));
    ASSERT_EQ(approve.requests.size(), 1u);
    EXPECT_EQ(approve.requests[0].message, QString());
}

// Only do shell script is accepted, in any letter case and with surrounding spaces. Trailing
// newlines are trimmed from the output. A failing exit returns its code with stderr as the text,
// and exit 1 gets the privilege-escalation prefix. Other statements and trailing words give -2740,
// and an unterminated quote gives -2741. result starts as "before" to show every path overwrites
// it.
TEST(KIVAppleScript, ShellResultsAndFailures)
{
    struct Case {
        const char* source;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {R"(do shell script "true")", 0, ""},
        {R"(do shell script "printf 'a\nb\n'")", 0, "a\nb"},
        {R"(  DO SHELL SCRIPT "echo hi"  )", 0, "hi"},
        {R"(do shell script "echo oops >&2; exit 3")", 3, "oops"},
        {R"(do shell script "echo no >&2; exit 1")", 1, "macOS Security intervention, denied privilege escalation: no"},
        {R"(tell application "Music" to pause)", -2740, "This system runs only \"do shell script\" statements."},
        {R"(do shell script "unterminated)", -2741, "Expected a text in double quotation marks after \"do shell script\"."},
        {R"(do shell script "true" with gusto)", -2740, "Expected end of line but found more."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        QString result = QStringLiteral("before");
        EXPECT_EQ(KIV::appleScriptExecute(QString::fromUtf8(c.source), result), c.code);
        EXPECT_EQ(result, QString::fromUtf8(c.text));
    }
}

TEST(KIVAppleScript, MacToolPathsRunTheirStandIns)
{
    QTemporaryDir dir;
    const QString tool = dir.filePath(QStringLiteral("pmset stand-in"));
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"pmset $*\"\n");
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fw::Shell::setCommandResolver([tool](const QString& program) {
        return program == QLatin1String("/usr/bin/pmset") ? tool : QString();
    });
    PromptScript approve(fw::DialogButton::Action);
    QString result;
    const int code = KIV::appleScriptExecuteShellScriptWithAuthorization(
        QStringLiteral("/usr/bin/pmset -a powernap 1;echo '/usr/bin/pmset' \"/usr/bin/pmset\""), QString(), result);
    // The resolver is cleared right after the call, before the checks.
    fw::Shell::setCommandResolver({});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result, QStringLiteral("pmset -a powernap 1\n/usr/bin/pmset /usr/bin/pmset"));
}

// A scripted runner returns fixed outcomes. Text and codes pass through, and only code 1 gains the
// privilege-escalation prefix. The runner must receive the source unchanged. Each case restores
// the previous runner.
TEST(KIVAppleScript, RunnerErrorsAndCancellation)
{
    struct Case {
        KIV::AppleScriptResult outcome;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {{true, 0, QString()}, 0, ""},
        {{true, 0, QStringLiteral("playing")}, 0, "playing"},
        {{false, -128, QStringLiteral("User canceled.")}, -128, "User canceled."},
        {{false, 1, QStringLiteral("Not allowed.")}, 1, "macOS Security intervention, denied privilege escalation: Not allowed."},
        {{false, -1743, QStringLiteral("Not authorized to send Apple events to Music.")}, -1743,
         "Not authorized to send Apple events to Music."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QString seen;
        const auto previous = KIV::setAppleScriptRunner([&](const QString& source) {
            seen = source;
            return c.outcome;
        });
        QString result = QStringLiteral("before");
        EXPECT_EQ(KIV::appleScriptExecute(QStringLiteral("tell application \"Music\" to get player state"), result),
                  c.code);
        EXPECT_EQ(result, QString::fromUtf8(c.text));
        EXPECT_EQ(seen, QStringLiteral("tell application \"Music\" to get player state"));
        KIV::setAppleScriptRunner(previous);
    }
}

// The thread's handler runs when the manual clock turns. Inside it, appleScriptExecute throws
// AppleScriptThreadException with the expected message and reason, and leaves result untouched.
TEST(KIVAppleScript, RefusedOnACooperativeThread)
{
    fw::ManualClock clock;
    bool refused = false;
    QString result = QStringLiteral("untouched");
    auto thread = std::make_shared<fw::Thread>();
    thread->setRunHandler([&](fw::Thread&) {
        try {
            KIV::appleScriptExecute(QStringLiteral("do shell script \"true\""), result);
        } catch (const KIV::AppleScriptThreadException& e) {
            refused = e.message() == QLatin1String("NSAppleScript can not be called from a thread in macOS 10.15")
                      && e.reason().startsWith(QLatin1String("Executing NSAppleScript on a thread"));
        }
    });
    thread->Start();
    clock.turn();
    EXPECT_TRUE(refused);
    EXPECT_EQ(result, QStringLiteral("untouched"));
}

}
