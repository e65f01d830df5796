#include "tracking/powerLogCapture.h"

#include "fw/UserDefaults.h"
#include "kit/KIVSystem.h"

#include <QCoreApplication>

#include <set>

namespace {

qsizetype& capOverride()
{
    static qsizetype bytes = 0;
    return bytes;
}

qsizetype capBytes()
{
    return capOverride() > 0 ? capOverride() : powerLogCapture::kCapBytes;
}

// The captures whose child may still run, ended when the program quits.
std::set<powerLogCapture*>& liveCaptures()
{
    static std::set<powerLogCapture*> captures;
    return captures;
}

void endCapturesAtQuit()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        powerLogCapture::endAllCaptures();
    });
}

QString withLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The text cut to at most `bytes` bytes of UTF-8, at the end of its last whole line.
QString cutToBytes(const QString& text, qsizetype bytes)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes)
        return text;
    utf8.truncate(bytes);
    const qsizetype lastLineEnd = utf8.lastIndexOf('\n');
    utf8.truncate(lastLineEnd < 0 ? 0 : lastLineEnd + 1);
    return QString::fromUtf8(utf8);
}

// The text up to its first entry line dated after `end`'s second. Entry lines begin with
// their local time, "YYYY-MM-DD HH:MM:SS", which compares as text; the tool's heading
// lines have none.
QString linesUntil(const QString& text, const fw::Date& end)
{
    const QString last = end.SQLDateTime();
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), at);
        const QStringView line = QStringView(text).mid(at, lineEnd < 0 ? text.size() - at : lineEnd - at);
        if (line.size() >= 19 && line.at(4) == QLatin1Char('-') && line.left(19).compare(last) > 0)
            return text.left(at);
        if (lineEnd < 0)
            break;
        at = lineEnd + 1;
    }
    return text;
}

// What a failed run of the log tool says: its last line of output (the tool's message
// comes after its heading lines), else why it did not run.
QString failureText(const QString& output, const fw::Shell& tool)
{
    const QStringList lines = output.trimmed().split(QLatin1Char('\n'));
    const QString last = lines.last().trimmed();
    if (!last.isEmpty())
        return last;
    if (!tool.errorText().isEmpty())
        return tool.errorText();
    return QStringLiteral("the log tool ended with the code %1").arg(tool.ExitCode());
}

}

powerLogCapture::powerLogCapture()
{
    capTimer_.setPeriod(kCapCheckMilliseconds);
    capTimer_.setActionHandler([this](fw::Timer&) { checkSize(); });
}

powerLogCapture::~powerLogCapture()
{
    liveCaptures().erase(this);
}

bool powerLogCapture::collectLogOnWake()
{
    return fw::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("sessionTracker.collectLogOnWake"));
}

bool powerLogCapture::moreDetailedRecording()
{
    return fw::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("sessionTracker.moreDetailedRecording"));
}

QStringList powerLogCapture::streamArguments(qint64 powerDPID, bool moreDetailedRecording)
{
    QStringList arguments{QStringLiteral("stream")};
    if (moreDetailedRecording)
        arguments << QStringLiteral("--level") << QStringLiteral("info");
    if (powerDPID != 0)
        arguments << QStringLiteral("--process") << QString::number(powerDPID);
    else
        arguments << QStringLiteral("--predicate") << QStringLiteral("subsystem=\"powerd\"");
    arguments << QStringLiteral("--style") << QStringLiteral("compact");
    return arguments;
}

QStringList powerLogCapture::showArguments(qint64 powerDPID, const fw::Date& start, const fw::Date& end)
{
    QStringList arguments{QStringLiteral("show"), QStringLiteral("--info")};
    // Process 0 would select no line of the daemon; its subsystem still does.
    if (powerDPID != 0)
        arguments << QStringLiteral("--process") << QString::number(powerDPID);
    else
        arguments << QStringLiteral("--predicate") << QStringLiteral("subsystem=\"powerd\"");
    arguments << QStringLiteral("--style") << QStringLiteral("compact") << QStringLiteral("--start")
              << start.SQLDateTime() << QStringLiteral("--end") << end.SQLDateTime();
    return arguments;
}

QString powerLogCapture::readBack(const fw::Date& start, const fw::Date& end, qint64 powerDPID, QString& failure)
{
    fw::Shell reader;
    reader.Execute(logTool(), showArguments(powerDPID, start, end));
    const QString text = withLineFeeds(reader.Result());
    failure = reader.ExitCode() != 0 ? failureText(text, reader) : QString();
    return text;
}

void powerLogCapture::setCapBytesForTesting(qsizetype bytes)
{
    capOverride() = bytes;
}

void powerLogCapture::endAllCaptures()
{
    const std::set<powerLogCapture*> captures = liveCaptures();
    for (powerLogCapture* capture : captures)
        capture->endChild();
}

void powerLogCapture::endCaptureNow()
{
    if (!captureEnd_)
        captureEnd_ = fw::Date();
}

bool powerLogCapture::isStreaming() const
{
    return collector_ && collector_->IsRunning();
}

QString powerLogCapture::capturedSoFar() const
{
    return collector_ ? collector_->Result() : captured_;
}

void powerLogCapture::collectDiagnosticMessagesStart(qint64 powerDPID)
{
    captureEnd_.reset();
    if (collectLogOnWake() || collector_)
        return;
    captured_.clear();
    streamFailure_.clear();
    streamed_ = true;
    collector_ = std::make_unique<fw::Shell>();
    collector_->setExecuteMode(fw::Shell::ExecuteModes::Asynchronous);
    collector_->setCompletedHandler([this](fw::Shell& shell) {
        if (shell.ExitCode() == fw::Shell::kNotFound || shell.ExitCode() == fw::Shell::kCannotExecute)
            KIV::log(QStringLiteral("sessionTracker.collectDiagnosticMessagesStart unable to use NSTask as the error \"") +
                     shell.errorText() + QStringLiteral("\" occured."));
        // A stream runs until it is ended: one that ended by itself with an error failed.
        if (shell.ExitCode() != 0)
            streamFailure_ = failureText(shell.Result(), shell);
    });
    collector_->Execute(logTool(), streamArguments(powerDPID, moreDetailedRecording()));
    liveCaptures().insert(this);
    endCapturesAtQuit();
    capTimer_.setRunMode(fw::Timer::RunModes::Multiple);
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sessionTracker.collectDiagnosticMessagesStart started capturing diagnostic messages "
                                "via NSTask"));
}

void powerLogCapture::checkSize()
{
    if (!collector_)
        return;
    const QString text = collector_->Result();
    // A character takes at most three bytes of UTF-8; the exact count only near the cap.
    if (text.size() * 3 <= capBytes() || text.toUtf8().size() <= capBytes())
        return;
    endChild();
    KIV::log(QStringLiteral("sessionTracker.collectDiagnosticsReadabilityHandler the capture reached %1 bytes and was "
                            "cut there.")
                 .arg(capBytes()));
}

void powerLogCapture::endChild()
{
    capTimer_.setRunMode(fw::Timer::RunModes::Off);
    liveCaptures().erase(this);
    if (!collector_)
        return;
    // A child that ended by itself reports it first, through the completion handler.
    collector_->Poll();
    collector_->Close();
    collector_->Poll();
    captured_ = cutToBytes(collector_->Result(), capBytes());
    // The completion handler talks only about a failed start, so it may go with the shell.
    collector_.reset();
}

QString powerLogCapture::collectDiagnosticMessagesEnd(const fw::Date& startDateTime, qint64 powerDPID)
{
    QString result;
    failure_.clear();
    if (collectLogOnWake())
        result = readBack(startDateTime, captureEnd_.value_or(fw::Date()), powerDPID, failure_);
    if (collector_) {
        if (KIV::useDetailedLogging)
            KIV::log(QStringLiteral("sessionTracker.collectDiagnosticMessagesEnd ended capturing diagnostic messages "
                                    "via NSTask"));
        endChild();
    }
    if (streamed_) {
        result = captureEnd_ ? linesUntil(captured_, *captureEnd_) : captured_;
        failure_ = streamFailure_;
    }
    captureEnd_.reset();
    captured_.clear();
    streamFailure_.clear();
    streamed_ = false;
    return result;
}
