#pragma once
// The history windows (the main window of the live history, and one per opened history
// file) and the window of an opened event report. A document is checked as its own
// window will read it and its name shown; the history's calendar and the report's log
// are drawn by the history window and the report viewer. History windows are reopened at
// the next launch.
#include "controls/integration/KLRestorableWindow.h"
#include "fw/ui/Window.h"

#include <QFileInfo>
#include <memory>

class eventReport;
class nocturoDatabase;
namespace FileTypeGroup1 {
struct FileType;
}

class documentWindow : public fw::Window, public KLRestorableWindow {
    Q_OBJECT

public:
    static inline const QString kHistoryWindowClass = QStringLiteral("sleepHistoryViewer");

    ~documentWindow() override;

    // A new hidden window of the live history.
    static documentWindow* makeMainWindow();

    // A new hidden window for the file, or null with the reason in `error`; the file is
    // only read.
    static documentWindow* open(const QFileInfo& file, const FileTypeGroup1::FileType& type, QString& error);

    // What the history file says of the Mac that recorded it (empty for a report).
    const QString& macInfo() const { return macInfo_; }
    nocturoDatabase* database() const { return database_.get(); }
    eventReport* report() const { return report_.get(); }

    // History windows take part in the restoration; a reopened window without a file
    // becomes the main window.
    QJsonValue storeData() override { return QJsonValue(); }
    QString classIdentifier() override { return kHistoryWindowClass; }
    void restoreData(const QJsonValue& data, bool& cancel) override;
    bool doNotRestore() override { return report_ != nullptr; }

    documentWindow();

private:
    bool openHistory(const QFileInfo& file, QString& error);
    bool openReport(const QFileInfo& file, QString& error);

    std::unique_ptr<nocturoDatabase> database_;
    std::shared_ptr<eventReport> report_;
    QString macInfo_;
};
