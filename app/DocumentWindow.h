#pragma once
// The window of an opened document: a history file or an event report. It checks the
// document as its own window will read it and shows its name; the history's calendar
// and the report's log are drawn by the history window and the report viewer.
#include "fw/ui/Window.h"

#include <QFileInfo>
#include <memory>

class eventReport;
class nocturoDatabase;
namespace FileTypeGroup1 {
struct FileType;
}

class documentWindow : public fw::Window {
    Q_OBJECT

public:
    ~documentWindow() override;

    // A new hidden window for the file, or null with the reason in `error`; the file is
    // only read.
    static documentWindow* open(const QFileInfo& file, const FileTypeGroup1::FileType& type, QString& error);

    // What the history file says of the Mac that recorded it (empty for a report).
    const QString& macInfo() const { return macInfo_; }
    nocturoDatabase* database() const { return database_.get(); }
    eventReport* report() const { return report_.get(); }

    documentWindow();

private:
    bool openHistory(const QFileInfo& file, QString& error);
    bool openReport(const QFileInfo& file, QString& error);

    std::unique_ptr<nocturoDatabase> database_;
    std::shared_ptr<eventReport> report_;
    QString macInfo_;
};
