/*
 * Installs a Qt message handler when constructed, which appends each message's text to the active
 * capture, and puts back the previous handler when destroyed; the newest capture receives the
 * lines, and destroying any capture clears the active pointer.
 */
#pragma once
// Collects the lines written through Qt's logging while it lives.
#include <QStringList>
#include <QtGlobal>

class LogCapture {
public:
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); active() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    const QStringList& lines() const { return lines_; }

private:
    static LogCapture*& active()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (active())
            active()->lines_ << text;
    }
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};
