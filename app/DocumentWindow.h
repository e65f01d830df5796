#pragma once
// The window of an opened event report. The report is checked as its viewer will read
// it and its title shown; the report's log, assertions and settings are drawn by the
// report viewer.
#include "fw/ui/Window.h"

#include <QFileInfo>
#include <memory>

class eventReport;

class documentWindow : public fw::Window {
    Q_OBJECT

public:
    ~documentWindow() override;

    // A new hidden window for the report, or null with the reason in `error`; the file
    // is only read.
    static documentWindow* open(const QFileInfo& file, QString& error);

    eventReport* report() const { return report_.get(); }

    documentWindow();

private:
    bool openReport(const QFileInfo& file, QString& error);

    std::shared_ptr<eventReport> report_;
};
