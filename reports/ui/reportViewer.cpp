/*
 * Builds and drives the window of one event report. Construction lays out the window first (menu
 * bar, toolbar, size), then creates the log area, close animation, filter popup, hidden settings
 * list and find bar. openDocument binds the file before the report, so setReportObject can see
 * mfile. updateDisplay asks reportLog::pageContent for the page that logformat names, then either
 * fills the log area or lays the settings list over it. Open moves the popup into the toolbar's
 * filter item and selects the current page while updating is set, so filterMenu_Change ignores
 * that selection.
 */
#include "reports/ui/reportViewer.h"

#include "history/rows/NCSettingsListView.h"

#include "bridge/nsObject.h"
#include "bridge/ui/AppKitViews.h"
#include "controls/animation/NSWindowCloseAnimation.h"
#include "controls/integration/KLWindowRestoration.h"
#include "fw/Date.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/PopupMenu.h"
#include "fw/ui/TextArea.h"
#include "kit/FileTypeGroup1.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVControls.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "kit/ui/MainMenuBar.h"
#include "reports/reportExportName.h"
#include "reports/ui/reportFindBar.h"
#include "reports/ui/reportLogDocument.h"
#include "reports/ui/reportViewerToolbar.h"
#include "tracking/eventReport.h"

#include <QAction>
#include <QPalette>

#include <exception>

namespace {

// Content sizes before the toolbar's height is added: with a toolbar 52 high, the window starts at
// 800 × 652 and can shrink to 800 × 452.
constexpr int kReportWidth = 800;
constexpr int kReportHeight = 600;
constexpr int kReportMinimumHeight = 400;
constexpr int kReportMaximum = 32000;

// The filter popup's rows, and the page each chooses; separators have no page.
struct reportFilterRow {
    const char* caption;
    int tag;
};
// The popup gets one entry per row, separators included, so a row's position here is its popup
// index: index 3 is "Shortened Log" (tag 0) and index 6 is "Settings" (tag 6).
constexpr reportFilterRow kReportFilterRows[] = {
    {"Process Activity", 4}, {"Battery Info", 3}, {"SleepWake", 2}, {"Shortened Log", 0}, {"RAW Log Data", 1},
    {"-", -1},               {"Settings", 6},     {"-", -1},        {"Assertions", 5},
};

// Throws instead of answering null when the window has no bar; a missing item is whatever Child
// answers.
fw::MenuItem* reportMenuItemNamed(const fw::MainMenuBar* bar, const QString& name)
{
    if (!bar)
        throw ns::NilObjectException("reportViewer: the window has no menu bar");
    return bar->Child(name);
}

}

// Each generated accessor looks its item up by its own name as text: an accessor EditFind asks the
// bar for "EditFind".
#define REPORTVIEWER_MENU_ACCESSOR(name)                                                                               \
    fw::MenuItem* reportViewer::name() const                                                                           \
    {                                                                                                                  \
        return reportMenuItemNamed(MenuBar(), QStringLiteral(#name));                                                  \
    }
SLEEPHISTORYVIEWER_MENU_ITEMS(REPORTVIEWER_MENU_ACCESSOR)
#undef REPORTVIEWER_MENU_ACCESSOR

reportViewer::reportViewer()
{
    // Layout must run first: it installs the toolbar, and _CreateControls0 places the settings
    // list from contentOrigin, which depends on it.
    Layout();
    CreateControls();
}

reportViewer::~reportViewer() = default;

reportViewer* reportViewer::openDocument(const QFileInfo& file, QString& error)
{
    // On failure openFromFile leaves the reason in error, and no window is made.
    std::shared_ptr<eventReport> report = eventReport::openFromFile(file.absoluteFilePath(), error);
    if (!report)
        return nullptr;
    auto* viewer = fw::Window::create<reportViewer>();
    // The file goes in before the report: setReportObject adds the "Type" header line only when
    // mfile is set, and otherwise titles the window with the report's title.
    viewer->setFile(file);
    viewer->setReportObject(std::move(report));
    return viewer;
}

reportViewer* reportViewer::viewerOfRecord(qint64 rowID)
{
    // The first open viewer whose report has this rowID wins; viewers with no report yet are
    // skipped.
    for (fw::Window* window : fw::Window::openWindows()) {
        auto* viewer = dynamic_cast<reportViewer*>(window);
        if (viewer && viewer->mreportObject && viewer->mreportObject->rowID == rowID)
            return viewer;
    }
    return nullptr;
}

void reportViewer::Layout()
{
    setMenuBar(&MainMenuBar::instance());
    mtoolie = new reportViewerToolbar(this);
    setToolbar(mtoolie);
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    // The toolbar's height, added to every height so the content area keeps the sizes above.
    const int chrome = contentOrigin().y();
    setMinimumSize(kReportWidth, kReportMinimumHeight + chrome);
    setMaximumSize(kReportMaximum, kReportMaximum);
    resize(kReportWidth, kReportHeight + chrome);
}

void reportViewer::CreateControls()
{
    _CreateControls0();
}

void reportViewer::_CreateControls0()
{
    auto* log = new fw::TextArea(this);
    log->setObjectName(QStringLiteral("logReport"));
    // Provisional bounds; placeLogArea resizes the area to the window's content, minus the find
    // bar.
    log->setBounds(0, 0, kReportWidth, kReportHeight);
    log->setLocks(true, true, true, true);
    log->setReadOnly(true);
    log->setAcceptRichText(false);
    log->setFrameShape(QFrame::NoFrame);
    log->setLineWrapMode(QTextEdit::WidgetWidth);
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    mlogReport = log;
    // The handler captures log itself, so the font and undo setup reach this area even before
    // mlogReport is read elsewhere.
    log->OpenHandler = [this, log] { logReport_Open(*log); };

    mcloseAnimation = new NSWindowCloseAnimation(this);
    mcloseAnimation->setObjectName(QStringLiteral("closeAnimation"));

    auto* popup = new fw::PopupMenu(this);
    popup->setObjectName(QStringLiteral("filterMenu"));
    // Placed above the content origin, out of sight; Open moves the popup into the toolbar when a
    // filter item exists.
    popup->setBounds(640, -50, 140, 20);
    popup->setLocks(true, true, false, false);
    for (const reportFilterRow& row : kReportFilterRows) {
        if (row.tag < 0)
            popup->insertSeparator(popup->count());
        else
            popup->AddRow(QString::fromLatin1(row.caption));
    }
    // Index 3 is "Shortened Log", matching the table's order.
    popup->setListIndex(3);
    mfilterMenu = popup;
    popup->ChangeHandler = [this, popup] { filterMenu_Change(*popup); };
    popup->OpenHandler = [this, popup] { filterMenu_Open(*popup); };

    mNCSettingsListView1 = new NCSettingsListView(this);
    QWidget& list = *mNCSettingsListView1;
    list.setObjectName(QStringLiteral("NCSettingsListView1"));
    // Provisional geometry; updateDisplay and placeLogArea give the list the log area's geometry
    // whenever it is shown.
    list.setGeometry(0, contentOrigin().y() - 197, 100, 100);
    list.hide();

    mfindBar = new reportFindBar(*log, this);
    // Showing or hiding the find bar changes the log area's height, so layout is redone on every
    // change.
    connect(mfindBar, &reportFindBar::visibilityChanged, this, &reportViewer::placeLogArea);
}

fw::TextArea* reportViewer::logReport() const
{
    return mlogReport;
}

NSWindowCloseAnimation* reportViewer::closeAnimation() const
{
    return mcloseAnimation;
}

reportViewerToolbar* reportViewer::toolie() const
{
    return mtoolie;
}

fw::PopupMenu* reportViewer::filterMenu() const
{
    return mfilterMenu;
}

void reportViewer::Open()
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // A negative index means the toolbar has no such item; the popup then stays where the form put
    // it.
    const int index = KIV::itemIndexFromName(*mtoolie, QStringLiteral("filter"));
    if (index >= 0) {
        mfilterMenu->resize(140, mfilterMenu->sizeHint().height());
        QAction* button = mtoolie->Item(index);
        // Putting the view in the toolbar yields a new action at that index, so it is read again.
        // The old button's name and text are copied over, the old button is deleted, and Filter is
        // pointed at the new action.
        AppKit::NSToolbar_setNSView(*mtoolie, mfilterMenu, index);
        // The popup's item stands in the button's place under the button's name.
        QAction* item = mtoolie->Item(index);
        item->setObjectName(button->objectName());
        item->setText(button->text());
        delete button;
        mtoolie->Filter = item;
    }
    // Selecting by tag raises the popup's change event; with updating set, filterMenu_Change
    // returns before it touches the display.
    updating = true;
    KIV::selectViaTag(*mfilterMenu, qint64(logformat));
    updating = false;
    // The first layout, once the toolbar holds its final items.
    placeLogArea();
}

void reportViewer::logReport_Open(fw::TextArea& sender)
{
    // Set once: every page is plain text in this font, and nothing is typed to undo.
    sender.document()->setDefaultFont(reportLogDocument::logFont());
    sender.document()->setUndoRedoEnabled(false);
}

void reportViewer::filterMenu_Open(fw::PopupMenu& sender)
{
    // row counts separators too, keeping it equal to the popup index. Separators get no data, so
    // their RowTag is invalid and filterMenu_Change ignores them.
    int row = 0;
    for (const reportFilterRow& filter : kReportFilterRows) {
        if (filter.tag >= 0)
            sender.setItemData(row, qint64(filter.tag));
        ++row;
    }
}

void reportViewer::filterMenu_Change(fw::PopupMenu& sender)
{
    // The form selects its row before the report is bound; the page comes with the report.
    if (updating || !mreportObject)
        return;
    // Choosing "Battery Info" (index 1) gives tag 3, which becomes logformat.
    const QVariant tag = sender.RowTag(sender.ListIndex());
    if (!tag.isValid())
        return;
    logformat = logDisplay(tag.toLongLong());
    updateDisplay();
}

void reportViewer::setReportObject(std::shared_ptr<eventReport> report)
{
    mreportObject = std::move(report);
    if (!mreportObject)
        return;
    // For a report titled "Sleep", the header starts with "Type", a tab, "Sleep" and a newline
    // before its old text. The window keeps the file name that setFile gave it.
    if (mfile)
        mreportObject->header = QStringLiteral("Type\t") + mreportObject->title + QStringLiteral("\n")
                                + mreportObject->header;
    else
        setWindowTitle(mreportObject->title);
    // Subtitles are set only on Big Sur or later.
    if (KIV::operatingSystemisAtLeastBigSur)
        setSubtitle(mreportObject->subtitle);
    // The list shows this report's snapshot alone, also when a report replaces another.
    // Settings come from outside: a text that cannot be read is reported by the list,
    // which then lists nothing, and the Settings page shows the text as it stands; the
    // report is still shown. An empty one is no snapshot at all.
    mNCSettingsListView1->RemoveAllRows();
    const QString settings = mreportObject->sleepSettings;
    // Text made only of whitespace counts as no snapshot, so the list stays empty.
    if (!settings.trimmed().isEmpty())
        mNCSettingsListView1->showSettings(settings);
    updateDisplay();
}

void reportViewer::setFile(const QFileInfo& file)
{
    mfile = QFileInfo(file.absoluteFilePath());
    ns::Ref<ns::Document> document = KIV::NSDocumentCreateFromFolderItem(*mfile);
    KIV::setNSDocument(*this, document.get());
    setWindowTitle(mfile->fileName());
    if (KLWindowRestoration::status != KLWindowRestoration::statusValue::restoring)
        KIV::NSDocumentAddToRecentItems(document.get());
}

QList<QByteArray> reportViewer::grep(const QByteArray& text, const QByteArray& word)
{
    return reportLog::grep(text, word);
}

void reportViewer::updateDisplay()
{
    if (!mreportObject)
        return;
    QWidget& list = *mNCSettingsListView1;
    // The list is hidden first, so it shows only when the new page asks for it.
    list.hide();
    const reportLog::content page =
        reportLog::pageContent(*mreportObject, logformat, mNCSettingsListView1->RowCount() > 0);
    reportLogDocument::fill(*mlogReport->document(), page);
    // Each page opens at its start, not where the previous page was scrolled.
    mlogReport->moveCursor(QTextCursor::Start);
    if (page.showSettingsList) {
        list.setGeometry(mlogReport->geometry());
        list.show();
        list.raise();
    }
    // The log area is hidden while the list covers it, so the two are never visible together.
    mlogReport->setVisible(!page.showSettingsList);
}

void reportViewer::placeLogArea()
{
    // Resize or find-bar events can arrive before _CreateControls0 has made both controls.
    if (!mlogReport || !mfindBar)
        return;
    const QPoint origin = contentOrigin();
    const int contentHeight = height() - origin.y();
    // A hidden bar takes no room. With a window 652 high, an origin at 52 and a bar 30 high, the
    // log area is 570 high and the bar sits at 622.
    const int barHeight = mfindBar->isHidden() ? 0 : mfindBar->sizeHint().height();
    mlogReport->setBounds(0, 0, width(), contentHeight - barHeight);
    mfindBar->setGeometry(0, height() - barHeight, width(), barHeight);
    QWidget& list = *mNCSettingsListView1;
    if (list.isVisible())
        list.setGeometry(mlogReport->geometry());
}

void reportViewer::Resized()
{
    placeLogArea();
}

bool reportViewer::performTextFinderAction(int tag)
{
    // 1 opens the find bar and always counts as handled. 2 answers whatever findNext answers. Any
    // other tag is not handled.
    if (tag == 1) {
        mfindBar->showFind();
        return true;
    }
    if (tag == 2)
        return mfindBar->findNext();
    return false;
}

bool reportViewer::CancelClose(bool appQuitting)
{
    // The close animation decides whether closing is held back.
    return mcloseAnimation->cancelClose(appQuitting);
}

void reportViewer::Deactivate()
{
    update();
}

void reportViewer::AddMenuHandlers()
{
    AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    AddMenuHandler(QStringLiteral("fileExport"), [this] { return _fileExport_Action(); });
}

void reportViewer::EnableMenuItems()
{
    EditFind()->setEnabled(true);
    EditFindNext()->setEnabled(true);
    // Only a viewer without a file, one built for a history record, can export.
    FileExport()->setEnabled(!mfile.has_value());
}

bool reportViewer::_FileClose_Action()
{
    close();
    return true;
}

bool reportViewer::_fileExport_Action()
{
    // The time is read once, for the suggested file name.
    const fw::Date now;
    fw::DialogRequest request;
    request.kind = fw::DialogKind::SaveFile;
    request.fileTypes = {FileTypeGroup1::sleepEvent().filter()};
    request.suggestedName = reportLog::suggestedExportName(KIV::infoComputerName(kit::application()), now);
    request.within = this;
    const fw::DialogAnswer answer = KIV::runDialog(request);
    // Cancel or an empty path ends the export without writing anything and answers false.
    if (answer.button == fw::DialogButton::Cancel || answer.path.isEmpty())
        return false;
    const QFileInfo target(answer.path);
    QString error;
    if (mreportObject->exportToFile(target.absoluteFilePath(), error)) {
        KIV::showInFinder(target);
        return true;
    }
    KIV::msgBoxError(QStringLiteral("Unable to export this record to the file \"") + target.fileName()
                         + QStringLiteral("\"."),
                     error, QStringLiteral("reportViewer.fileExport"), target);
    // A failed export is still handled: the error box has been shown, so true is returned.
    return true;
}
