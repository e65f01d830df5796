#pragma once
// Small scopes for the tracking tests: a fixed time zone, a fixed "now", the log lines
// and error dialogs written while they live.
#include "fw/Date.h"
#include "kit/KIVDialogs.h"
#include "support/TimeZoneScope.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QtGlobal>

#include <ctime>

namespace trackingtest {

using testsupport::TimeZoneScope;

// "Now" is the given local wall-clock time for as long as the scope lives.
class NowScope {
public:
    explicit NowScope(const fw::Date& now)
    {
        const qint64 ms = static_cast<qint64>(now.unixSeconds() * 1000);
        fw::Date::setNowProvider([ms] { return ms; });
    }
    ~NowScope() { fw::Date::setNowProvider({}); }
};

class LogLines {
public:
    LogLines()
    {
        previous_ = qInstallMessageHandler(&LogLines::handle);
        active() = this;
    }
    ~LogLines()
    {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    const QStringList& lines() const { return lines_; }
    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : lines_) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

private:
    static LogLines*& active()
    {
        static LogLines* lines = nullptr;
        return lines;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (active())
            active()->lines_ << text;
    }
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

struct ErrorDialog {
    QString message;
    QString explanation;  // the explanation, the context and the versions, as shown
};

// Records the kit's error dialogs instead of showing them.
class ErrorDialogs {
public:
    ErrorDialogs()
    {
        previous_ = KIV::setDialogRunner([this](const fw::DialogRequest& request) {
            shown_.push_back({request.message, request.explanation});
            return fw::DialogAnswer{};
        });
    }
    ~ErrorDialogs() { KIV::setDialogRunner(previous_); }
    const std::vector<ErrorDialog>& shown() const { return shown_; }

private:
    KIV::DialogRunner previous_;
    std::vector<ErrorDialog> shown_;
};

}
