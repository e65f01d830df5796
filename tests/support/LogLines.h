/*
 * Installs its handler on construction and restores the previous one on destruction; a static
 * pointer routes messages to the live instance. Messages are only collected and are not passed on
 * to the previous handler.
 */
#pragma once
// Collects the system-log lines written while it lives.
#include <QStringList>
#include <QtGlobal>

class LogLines {
public:
    LogLines() : previous_(qInstallMessageHandler(&LogLines::handle)) { active() = this; }
    ~LogLines()
    {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    const QStringList& lines() const { return lines_; }

private:
    static LogLines*& active()
    {
        static LogLines* current = nullptr;
        return current;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (active())
            active()->lines_ << text;
    }
    QtMessageHandler previous_;
    QStringList lines_;
};
