#pragma once
// The document window of one event report: the report's header and power log in the
// log area (shortened into columns, as recorded, or narrowed to one kind of line), its
// assertions or its settings, chosen with the filter popup in the toolbar. A viewer is
// made for a report document (bound to the file, then to the report read from it) or
// for a record of the history (bound to a report built from the database, and then the
// only kind that can be exported). Find and Find Next drive the log area's find bar.
#include "fw/ui/Window.h"
#include "history/window/sleepHistoryViewer.h"
#include "reports/reportLog.h"

#include <QFileInfo>
#include <memory>
#include <optional>

class NSWindowCloseAnimation;
class eventReport;
class reportFindBar;
class NCSettingsListView;
class reportViewerToolbar;

namespace fw {
class MenuItem;
class PopupMenu;
class TextArea;
}

class reportViewer : public fw::Window {
    Q_OBJECT

public:
    reportViewer();
    ~reportViewer() override;

    // Opens a report document in a new hidden viewer; null, with the reason in error,
    // when the file holds no report. The file is only read.
    static reportViewer* openDocument(const QFileInfo& file, QString& error);
    // The open viewer whose report is the record's; null when none is.
    static reportViewer* viewerOfRecord(qint64 rowID);

    std::shared_ptr<eventReport> reportObject() const { return mreportObject; }
    // Shows the report. With a file bound, the header gains a first line "Type", a tab
    // and the report's title, and the window keeps the file's name as its title.
    void setReportObject(std::shared_ptr<eventReport> report);
    std::optional<QFileInfo> file() const { return mfile; }
    // Binds the window to the file: its document, its title and Open Recent.
    void setFile(const QFileInfo& file);

    // The filter page shown; the tag of the popup's selected row.
    logDisplay logformat = logDisplay::shortenedLog;
    // Set while the window itself selects a popup row: the change does nothing then.
    bool updating = false;

    // Controls.
    fw::TextArea* logReport() const;
    NSWindowCloseAnimation* closeAnimation() const;
    reportViewerToolbar* toolie() const;
    fw::PopupMenu* filterMenu() const;
    NCSettingsListView* NCSettingsListView1() const { return mNCSettingsListView1; }
    reportFindBar* findBar() const { return mfindBar; }

    // Rebuilds the content area from logformat and the report.
    void updateDisplay();
    static QList<QByteArray> grep(const QByteArray& text, const QByteArray& word);

    // The menu bar's items, found by name in the window's bar.
#define REPORTVIEWER_MENU_ACCESSOR(name) fw::MenuItem* name() const;
    SLEEPHISTORYVIEWER_MENU_ITEMS(REPORTVIEWER_MENU_ACCESSOR)
#undef REPORTVIEWER_MENU_ACCESSOR

    // Events.
    void Open() override;
    bool CancelClose(bool appQuitting) override;
    void EnableMenuItems() override;
    void Deactivate() override;
    void AddMenuHandlers() override;
    void Resized() override;
    virtual void logReport_Open(fw::TextArea& sender);
    virtual void filterMenu_Open(fw::PopupMenu& sender);
    virtual void filterMenu_Change(fw::PopupMenu& sender);
    virtual bool _FileClose_Action();
    virtual bool _fileExport_Action();

    // The application's Find (1) and Find Next (2), sent to the focused window.
    Q_INVOKABLE bool performTextFinderAction(int tag);

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void placeLogArea();

    std::shared_ptr<eventReport> mreportObject;
    std::optional<QFileInfo> mfile;
    fw::TextArea* mlogReport = nullptr;
    NSWindowCloseAnimation* mcloseAnimation = nullptr;
    reportViewerToolbar* mtoolie = nullptr;
    fw::PopupMenu* mfilterMenu = nullptr;
    NCSettingsListView* mNCSettingsListView1 = nullptr;
    reportFindBar* mfindBar = nullptr;
};
