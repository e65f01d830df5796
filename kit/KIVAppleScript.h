#pragma once
// AppleScript, and shell scripts run with administrator rights. This system has no
// AppleScript of its own: a runner stands in for it. The built-in runner understands
// the "do shell script" statement; the administrator prompt goes through the kit's
// dialogs and the script then runs as the same user, its Mac tool paths mapped to the
// simulated Mac's tools. Components that speak to other applications install a runner
// that handles their statements and hands the rest on.
#include <QString>
#include <functional>
#include <stdexcept>

namespace KIV {

// What running one script gave.
struct AppleScriptResult {
    bool succeeded = true;
    int errorNumber = 0;  // AppleScript's error number when it failed
    QString text;         // the result's text, or the error message
};

using AppleScriptRunner = std::function<AppleScriptResult(const QString& source)>;

// Installs the runner of every later script and answers the one it replaces; an empty
// function puts the built-in runner back.
AppleScriptRunner setAppleScriptRunner(AppleScriptRunner runner);
// The built-in runner.
AppleScriptResult runShellScriptStatement(const QString& source);

// Raised when a script is asked for from a cooperative thread.
class AppleScriptThreadException : public std::runtime_error {
public:
    AppleScriptThreadException();
    QString message() const;
    QString reason() const;
};

// Runs the script on the main thread and waits for it. Returns 0 and the result's text,
// or the error number and message; -128 when the user cancelled. An error number 1
// gets "macOS Security intervention, denied privilege escalation: " before its text.
// From a cooperative thread it raises AppleScriptThreadException and leaves
// `resultText` as it was.
int appleScriptExecute(const QString& source, QString& resultText);

// Runs the shell command with administrator rights after the user has approved the
// prompt (blank: the system's own prompt). The command reaches the shell exactly as
// given: values from outside must already be quoted in it (shellQuoted).
int appleScriptExecuteShellScriptWithAuthorization(const QString& command, const QString& prompt,
                                                   QString& resultText);

// The statement that appleScriptExecuteShellScriptWithAuthorization runs.
QString appleScriptShellScriptStatement(const QString& command, const QString& prompt);

// The text as an AppleScript string literal: every backslash and double quotation mark
// escaped, so nothing in it can end the literal.
QString appleScriptQuoted(const QString& text);

// The text as one word of a POSIX shell command, taken literally: '...' with every
// single quotation mark written '\''.
QString shellQuoted(const QString& text);

}
