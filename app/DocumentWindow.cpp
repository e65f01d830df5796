/*
 * Creates a report window through fw::Window::create and loads the event report into it. If the
 * report cannot be read, the window is closed again and null is returned.
 */
#include "app/DocumentWindow.h"

#include "tracking/eventReport.h"

#include <QString>

documentWindow::documentWindow()
{
    resize(800, 600);
}

documentWindow::~documentWindow() = default;

documentWindow* documentWindow::open(const QFileInfo& file, QString& error)
{
    auto* window = fw::Window::create<documentWindow>();
    if (!window->openReport(file, error)) {
        window->close();
        return nullptr;
    }
    return window;
}

bool documentWindow::openReport(const QFileInfo& file, QString& error)
{
    report_ = eventReport::openFromFile(file.absoluteFilePath(), error);
    if (!report_)
        return false;
    // Falls back to the file name without its last suffix: "night.report.x" shows as
    // "night.report".
    setWindowTitle(report_->title.isEmpty() ? file.completeBaseName() : report_->title);
    return true;
}
