#pragma once
// The capture of the power daemon's log during one sleep. By default `log stream` runs
// from the start of the sleep until it is completed after the wake and its output is
// kept in memory; with "sessionTracker.collectLogOnWake" set, nothing runs during the
// sleep and `log show` reads the sleep's time span back at the end.
//
// The captured text is read only after the child has ended and its output has been
// drained, so no line is lost. A capture that grows past kCapBytes (no real night comes
// near it) is cut there, with a log line, and its child ended. A child still running
// when the program quits is ended.
#include "fw/Date.h"
#include "fw/Shell.h"
#include "fw/Timer.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class powerLogCapture {
public:
    // 64 MiB of log text.
    static constexpr qsizetype kCapBytes = qsizetype(64) * 1024 * 1024;
    // How often the size of a running capture is looked at, in milliseconds.
    static constexpr int kCapCheckMilliseconds = 10000;

    powerLogCapture();
    // Ends a child that still runs.
    ~powerLogCapture();
    powerLogCapture(const powerLogCapture&) = delete;
    powerLogCapture& operator=(const powerLogCapture&) = delete;

    // Starts streaming, unless the log is read back at wake. `powerDPID` is the power
    // daemon's process ID, 0 while unknown.
    void collectDiagnosticMessagesStart(qint64 powerDPID);
    // Ends the streaming capture and/or reads the span from `startDateTime` until now
    // back, and returns the captured text (empty when nothing was captured). The
    // streamed text wins over the read-back one.
    QString collectDiagnosticMessagesEnd(const fw::Date& startDateTime, qint64 powerDPID);
    // Why the text the last end returned is no log: the tool's own message when it
    // refused (a Mac whose user may not read the system log), could not run or failed;
    // empty after a capture that worked. A stream ends only when it is ended, so one
    // that ended by itself with an error failed.
    QString captureFailure() const { return failure_; }

    // The sleep is over for the log (the next one begins): the text returned at the end
    // stops at the last line of this second, so that the next sleep's lines stay that
    // sleep's. A stream goes on until the end all the same, so that lines it has not
    // read yet are not lost.
    void endCaptureNow();

    // A stream's child is running.
    bool isStreaming() const;
    // What the running child has written so far, without ending it.
    QString capturedSoFar() const;

    // The arguments of `log stream` and of `log show`. Without the daemon's process ID
    // both select the daemon's lines by subsystem.
    static QStringList streamArguments(qint64 powerDPID, bool moreDetailedRecording);
    static QStringList showArguments(qint64 powerDPID, const fw::Date& start, const fw::Date& end);
    // Runs `log show` for the span and returns its output with line feeds; `failure`
    // gets the tool's message when it failed, else is emptied.
    static QString readBack(const fw::Date& start, const fw::Date& end, qint64 powerDPID, QString& failure);
    // The tool as the Mac names it; the tool table maps it to the one that runs.
    static QString logTool() { return QStringLiteral("/usr/bin/log"); }

    // The user defaults the capture reads: "sessionTracker.collectLogOnWake" and
    // "sessionTracker.moreDetailedRecording".
    static bool collectLogOnWake();
    static bool moreDetailedRecording();

    // Tests only: a smaller cap; 0 puts kCapBytes back.
    static void setCapBytesForTesting(qsizetype bytes);
    // Ends every running capture's child; the program does it when it quits.
    static void endAllCaptures();

private:
    void checkSize();
    // Ends the child and keeps what it wrote, at most the cap.
    void endChild();

    std::unique_ptr<fw::Shell> collector_;
    fw::Timer capTimer_;
    QString captured_;
    // A stream ran during this sleep; its text wins over a read-back.
    bool streamed_ = false;
    // Where the capture ends when the next sleep began before its end.
    std::optional<fw::Date> captureEnd_;
    // Why the stream failed, once its child has ended.
    QString streamFailure_;
    QString failure_;
};
