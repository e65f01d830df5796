/*
 * Runs AppleScript source through a runner kept in one function-local static, so
 * setAppleScriptRunner changes every later script. appleScriptExecute throws when the application
 * reports a current thread, calls the installed runner or else runShellScriptStatement, and turns
 * the result into an error number and text. The built-in runner parses one do shell script
 * statement with StatementReader, asks runDialog for authorization when administrator privileges
 * are named, rewrites tool paths with withToolPaths and runs the command through fw::Shell. The
 * quoting helpers build statements in the form this parser reads.
 */
#include "kit/KIVAppleScript.h"

#include "fw/Shell.h"
#include "fw/Text.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVDialogs.h"

#include <optional>

namespace KIV {

namespace {

// AppleScript's error numbers for these cases; kUserCanceled is the value appleScriptExecute
// passes back unchanged for a cancelled prompt.
constexpr int kUserCanceled = -128;
constexpr int kSyntaxError = -2740;
constexpr int kExpectedString = -2741;

// One runner for the whole process; an empty function, its starting value, makes
// appleScriptExecute fall back to runShellScriptStatement.
AppleScriptRunner& currentRunner()
{
    static AppleScriptRunner runner;
    return runner;
}

AppleScriptResult failure(int number, const QString& message)
{
    return AppleScriptResult{false, number, message};
}

// Reads the one statement the built-in runner knows.
class StatementReader {
public:
    // Keeps a reference to the source and a read position, so the source must outlive the reader.
    explicit StatementReader(const QString& source) : s_(source) {}

    void skipSpace()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
    }
    bool atEnd()
    {
        skipSpace();
        return i_ >= s_.size();
    }
    // Words separated by any white space, letter case ignored, ending at a word end.
    bool keyword(const QStringList& words)
    {
        const qsizetype start = i_;
        for (const QString& word : words) {
            skipSpace();
            if (s_.mid(i_, word.size()).compare(word, Qt::CaseInsensitive) != 0) {
                i_ = start;
                return false;
            }
            i_ += word.size();
            if (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_')) {
                i_ = start;
                return false;
            }
        }
        return true;
    }
    std::optional<QString> string()
    {
        skipSpace();
        if (i_ >= s_.size() || s_[i_] != u'"')
            return std::nullopt;
        QString text;
        for (++i_; i_ < s_.size(); ++i_) {
            const QChar c = s_[i_];
            if (c == u'"') {
                ++i_;
                return text;
            }
            if (c != u'\\') {
                text += c;
                continue;
            }
            if (++i_ >= s_.size())
                return std::nullopt;
            switch (s_[i_].unicode()) {
            case u'"': text += u'"'; break;
            case u'\\': text += u'\\'; break;
            case u'n': text += u'\n'; break;
            case u'r': text += u'\r'; break;
            case u't': text += u'\t'; break;
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    const QString& s_;
    qsizetype i_ = 0;
};

bool isWordBreak(QChar c)
{
    static const QString breaks = QStringLiteral(";&|()<>`");
    return c.isSpace() || breaks.contains(c);
}

// The script with every plain word that is a Mac tool's path ("/usr/bin/pmset")
// replaced by the quoted path of the tool that stands in for it. Quoted text and words
// made up with quotes or expansions stay as they are.
QString withToolPaths(const QString& script)
{
    QString out;
    bool wordStart = true;
    qsizetype i = 0;
    const qsizetype n = script.size();
    while (i < n) {
        const QChar c = script[i];
        // Quoted text is copied whole; inside double quotation marks a backslash skips the next
        // character so an escaped mark does not end it, and an unclosed quote runs to the end.
        if (c == u'\'' || c == u'"') {
            const qsizetype begin = i++;
            while (i < n && script[i] != c) {
                if (c == u'"' && script[i] == u'\\')
                    ++i;
                ++i;
            }
            i = qMin(i + 1, n);
            out += script.mid(begin, i - begin);
            wordStart = false;
            continue;
        }
        if (c == u'\\') {
            out += script.mid(i, 2);
            i += 2;
            wordStart = false;
            continue;
        }
        if (isWordBreak(c)) {
            out += c;
            ++i;
            wordStart = true;
            continue;
        }
        // Only a word that starts with a slash is a candidate, so in "x/usr/bin/pmset" nothing
        // changes.
        if (wordStart && c == u'/') {
            qsizetype j = i;
            while (j < n && !isWordBreak(script[j]) && script[j] != u'\'' && script[j] != u'"'
                   && script[j] != u'\\' && script[j] != u'$')
                ++j;
            // The word is replaced only when it ends at a break or at the end; "/usr/bin/$X" stops
            // at the dollar sign, falls through and is copied a character at a time.
            if (j == n || isWordBreak(script[j])) {
                const QString word = script.mid(i, j - i);
                const QString resolved = fw::Shell::resolveCommand(word);
                // A path the resolver leaves as it was keeps its exact text; a changed one is
                // quoted so spaces in it stay one word.
                out += resolved == word ? word : shellQuoted(resolved);
                i = j;
                wordStart = false;
                continue;
            }
        }
        out += c;
        ++i;
        wordStart = false;
    }
    return out;
}

}

AppleScriptThreadException::AppleScriptThreadException()
    : std::runtime_error("NSAppleScript can not be called from a thread in macOS 10.15")
{
}

QString AppleScriptThreadException::message() const
{
    return QString::fromUtf8(what());
}

QString AppleScriptThreadException::reason() const
{
    return QStringLiteral("Executing NSAppleScript on a thread in macOS 10.15, can lead to application crashes.");
}

AppleScriptRunner setAppleScriptRunner(AppleScriptRunner runner)
{
    return std::exchange(currentRunner(), std::move(runner));
}

AppleScriptResult runShellScriptStatement(const QString& source)
{
    StatementReader reader(source);
    if (!reader.keyword({QStringLiteral("do"), QStringLiteral("shell"), QStringLiteral("script")}))
        return failure(kSyntaxError, QStringLiteral("This system runs only \"do shell script\" statements."));
    const std::optional<QString> command = reader.string();
    if (!command)
        return failure(kExpectedString, QStringLiteral("Expected a text in double quotation marks after \"do shell script\"."));

    // Options may come in any order after the command; a repeated "with prompt" keeps the last
    // text.
    bool privileged = false;
    QString prompt;
    while (!reader.atEnd()) {
        if (reader.keyword({QStringLiteral("with"), QStringLiteral("prompt")})) {
            const std::optional<QString> text = reader.string();
            if (!text)
                return failure(kExpectedString, QStringLiteral("Expected a text in double quotation marks after \"with prompt\"."));
            prompt = *text;
        } else if (reader.keyword({QStringLiteral("with"), QStringLiteral("administrator"), QStringLiteral("privileges")})) {
            privileged = true;
        } else {
            return failure(kSyntaxError, QStringLiteral("Expected end of line but found more."));
        }
    }

    if (privileged) {
        fw::DialogRequest request;
        request.kind = fw::DialogKind::Authorization;
        request.message = prompt;
        // Any answer but Action counts as cancelling, including the Cancel that runDialog gives
        // when no dialog runner is installed.
        if (runDialog(request).button != fw::DialogButton::Action)
            return failure(kUserCanceled, QStringLiteral("User canceled."));
    }

    fw::Shell shell;
    shell.ExecuteScript(withToolPaths(*command));
    QString output = shell.Result();
    // A single trailing line break is dropped, so output "on" followed by a newline gives "on".
    if (output.endsWith(u'\n'))
        output.chop(1);
    if (shell.ExitCode() == 0)
        return AppleScriptResult{true, 0, output};
    // The exit code becomes the error number; with no output the shell's error text is the
    // message.
    return failure(shell.ExitCode(), output.isEmpty() ? shell.errorText() : output);
}

int appleScriptExecute(const QString& source, QString& resultText)
{
    if (kit::application().currentThread())
        throw AppleScriptThreadException();

    const AppleScriptRunner& runner = currentRunner();
    const AppleScriptResult result = runner ? runner(source) : runShellScriptStatement(source);
    if (result.succeeded) {
        resultText = result.text;
        return 0;
    }
    resultText = result.text;
    if (result.errorNumber == kUserCanceled)
        return kUserCanceled;
    // The prefix goes on every error numbered 1, so an exit code 1 from the built-in runner gets
    // it too.
    if (result.errorNumber == 1)
        resultText.prepend(QStringLiteral("macOS Security intervention, denied privilege escalation: "));
    return result.errorNumber;
}

QString appleScriptQuoted(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled first, so the ones added before quotation marks are not doubled
    // again: a"b\c becomes "a\"b\\c".
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString shellQuoted(const QString& text)
{
    QString escaped = text;
    // Each single quotation mark closes the quote, adds an escaped mark and reopens it: it's
    // becomes 'it'\''s'.
    escaped.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + escaped + u'\'';
}

QString appleScriptShellScriptStatement(const QString& command, const QString& prompt)
{
    QString statement = QStringLiteral("do shell script ") + appleScriptQuoted(command);
    // A prompt of only white space is left out, so command ls with a blank prompt gives: do shell
    // script "ls" with administrator privileges.
    if (!fw::Trim(prompt).isEmpty())
        statement += QStringLiteral(" with prompt ") + appleScriptQuoted(prompt);
    return statement + QStringLiteral(" with administrator privileges");
}

int appleScriptExecuteShellScriptWithAuthorization(const QString& command, const QString& prompt, QString& resultText)
{
    return appleScriptExecute(appleScriptShellScriptStatement(command, prompt), resultText);
}

}
