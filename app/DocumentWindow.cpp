#include "app/DocumentWindow.h"

#include "app/App.h"

#include "fw/Database.h"
#include "kit/FileTypeGroup1.h"
#include "tracking/eventReport.h"
#include "tracking/nocturoDatabase.h"

#include <QString>

documentWindow::documentWindow()
{
    resize(800, 600);
}

documentWindow::~documentWindow() = default;

documentWindow* documentWindow::makeMainWindow()
{
    auto* window = fw::Window::create<documentWindow>();
    window->setWindowTitle(QStringLiteral("Nocturo"));
    window->resize(800, 500);
    return window;
}

void documentWindow::restoreData(const QJsonValue&, bool&)
{
    App* app = App::instance();
    if (!database_ && app && !app->mainWindow())
        app->setMainWindow(this);
}

documentWindow* documentWindow::open(const QFileInfo& file, const FileTypeGroup1::FileType& type, QString& error)
{
    auto* window = fw::Window::create<documentWindow>();
    const bool opened = &type == &FileTypeGroup1::sleepEvent() ? window->openReport(file, error)
                                                               : window->openHistory(file, error);
    if (!opened) {
        window->close();
        return nullptr;
    }
    return window;
}

bool documentWindow::openHistory(const QFileInfo& file, QString& error)
{
    database_ = std::make_unique<nocturoDatabase>();
    database_->setDatabaseFile(file.absoluteFilePath());
    try {
        if (!database_->Connect()) {
            error = QStringLiteral("Unable to connect to this database file");
            return false;
        }
        fw::RowSet configuration =
            database_->SelectSQL(QStringLiteral("SELECT rowid, * FROM configuration ORDER BY rowid DESC LIMIT 1"));
        if (!configuration.AfterLastRow())
            macInfo_ = configuration.Column(QStringLiteral("overview")).StringValue();
        configuration.Close();
        fw::RowSet version = database_->SelectSQL(QStringLiteral("PRAGMA user_version"));
        database_->dataVersion = version.ColumnAt(0).IntegerValue();
        version.Close();
    } catch (const fw::DatabaseException& e) {
        error = QString::number(e.ErrorNumber()) + QLatin1Char(' ') + e.ErrorMessage();
        return false;
    }
    setWindowTitle(file.completeBaseName());
    return true;
}

bool documentWindow::openReport(const QFileInfo& file, QString& error)
{
    report_ = eventReport::openFromFile(file.absoluteFilePath(), error);
    if (!report_)
        return false;
    setWindowTitle(report_->title.isEmpty() ? file.completeBaseName() : report_->title);
    return true;
}
