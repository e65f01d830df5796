#pragma once
// The history window: the calendar of sleeps and wakes on the left, a sidebar 300 points
// wide on the right (the record info panel for a selected record, the overview panel
// otherwise) and a toolbar above both. One class serves two roles: the main window shows
// the live history of the running sleep tracker and holds no file reference; a document
// window shows a history file and holds a reference to it in mfile.
#include "bridge/messaging/klNotificationListener.h"
#include "controls/integration/KLRestorableWindow.h"
#include "controls/integration/NSWindowDelegates.h"
#include "fw/ui/Window.h"
#include "history/calendar/calendarViewLTR.h"

#include <QFileInfo>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class Infopanel;
class NCWindowBackgroundManager;
class NSScrollView;
class NSWindowCloseAnimation;
class asyncProgressWindow;
class folderitemReference;
class overViewPanel;
class sleepHistoryToolbar;
class shchartItem;

namespace fw {
class Canvas;
class MenuItem;
class PushButton;
class SegmentedButton;
}

class sleepHistoryViewer : public fw::Window,
                           public KLRestorableWindow,
                           public NSWindowDelegates::NSWindowDelegate,
                           public klNotificationListener {
    Q_OBJECT

public:
    // The names every history window listens to from its Open, and the two more the main
    // window listens to.
    static const QStringList& openNotificationNames();
    static const QStringList& mainWindowNotificationNames();
    // User defaults of the main window.
    static inline const QString kHasSeenWelcomeWindowKey = QStringLiteral("hasSeenWelcomeWindow");
    static inline const QString kWakeupTimeAveragePercentKey = QStringLiteral("main_wakeupTimeAveragePercent");
    static inline const QString kWakeUpTimeAverageRadiusKey = QStringLiteral("main_wakeUpTimeAverageRadius");

    // The per-window subclasses of the embedded containers: each knows its window.
    class _wrapper_calendarView1;
    class _wrapper_progressView;
    class _wrapper_Infopanel1;
    class _wrapper_overViewPanel1;

    sleepHistoryViewer();
    ~sleepHistoryViewer() override;

    // ---- Controls (sleepHistoryViewer.cpp) ----
    calendarViewLTR* calendarView1() const;
    fw::Canvas* sideBar() const;
    NSScrollView* sidebarScroller() const;
    NSWindowCloseAnimation* closeAnimation() const;
    asyncProgressWindow* progressView() const;
    sleepHistoryToolbar* toolie() const;
    fw::SegmentedButton* settingsButton() const;
    fw::SegmentedButton* currentButton() const;
    fw::PushButton* helpButton() const;
    Infopanel* Infopanel1() const;
    overViewPanel* overViewPanel1() const;
    fw::SegmentedButton* checkButton() const;
    NCWindowBackgroundManager* NCWBM() const;

    // ---- Selection and the sidebar (sleepHistoryViewerSidebar.cpp) ----
    virtual void calendarView1_selectionChanged(calendarViewLTR& sender);
    virtual void calendarView1_showDetailedInfo(calendarViewLTR& sender, const std::shared_ptr<shchartItem>& item);
    virtual void calendarView1_doubleClicked(calendarViewLTR& sender, const std::shared_ptr<shchartItem>& item);
    virtual bool sideBar_MouseDown(fw::Canvas& sender, int x, int y);
    virtual void sideBar_Open(fw::Canvas& sender);
    virtual void sideBar_Paint(fw::Canvas& sender, fw::Graphics& g, const fw::PaintAreas& areas);
    virtual void sideBar_MouseMove(fw::Canvas& sender, int x, int y);
    virtual bool sideBar_MouseWheel(fw::Canvas& sender, int x, int y, int deltaX, int deltaY);
    virtual void sidebarScroller_scrollerStyleChanged(NSScrollView& sender);
    virtual void progressView_Open(asyncProgressWindow& sender);
    virtual void highlightRecordViaRowID(qint64 rowID);
    void showDetailedInfo(const std::shared_ptr<shchartItem>& item);
    void overviewShow();

    // ---- Toolbar buttons (sleepHistoryViewerButtons.cpp) ----
    virtual void settingsButton_Pressed(fw::SegmentedButton& sender, int segmentIndex);
    virtual void settingsButton_Open(fw::SegmentedButton& sender);
    virtual void currentButton_Pressed(fw::SegmentedButton& sender, int segmentIndex);
    virtual void currentButton_Open(fw::SegmentedButton& sender);
    virtual void helpButton_Action(fw::PushButton& sender);
    virtual void checkButton_Pressed(fw::SegmentedButton& sender, int segmentIndex);
    virtual void checkButton_Open(fw::SegmentedButton& sender);

    // ---- Menus (sleepHistoryViewerMenus.cpp) ----
    // The items of the menu bar by menu and in menu order, each menu before its items.
#define SLEEPHISTORYVIEWER_MENU_ITEMS(X)                                                                           \
        X(FileMenu) X(FileOpen) X(FileOpenRecent) X(UntitledSeparator) X(FileClose) X(FileCloseAll) X(FileSave)      \
        X(FileDuplicate) X(FileSaveAs) X(UntitledSeparator10) X(ViewGetdetailedInfo) X(UntitledSeparator15)          \
        X(FileExport) X(UntitledSeparator11) X(FileQuit) X(UntitledSeparator5) X(FileShowInFinder)                   \
        X(EditMenu) X(EditUndo) X(EditSeparator1) X(EditCut) X(EditCopy) X(EditPaste) X(EditPasteandMatchStyle)     \
        X(EditClear) X(EditSeparator2) X(EditSelectAll) X(UntitledSeparator0) X(EditFind) X(EditFindNext)           \
        X(UntitledSeparator13) X(EditInsertnote) X(UntitledSeparator6) X(EditPreferences)                            \
        X(ViewMenu) X(ViewMainWindow) X(ViewProcessCPUUsage) X(UntitledSeparator7) X(ViewlastSleep)                  \
        X(UntitledSeparator14) X(ViewShowViewOptions) X(UntitledSeparator1) X(ViewZoomtoFit) X(ViewZoomIn)          \
        X(ViewZoomOut) X(UntitledSeparator4) X(ViewRefresh) X(UntitledSeparator12) X(ViewEnterFullScreen)           \
        X(WindowMenu)                                                                                                \
        X(HelpMenu) X(HelpAboutAppName) X(UntitledSeparator2) X(HelpCheckforUpdates) X(HelpContactpublisher)        \
        X(UntitledSeparator8) X(HelpVisitpublishersWebsite) X(HelpJointheKelvanemailinglist)                         \
        X(HelpSpreadthewordaboutNocturo) X(UntitledSeparator3) X(ViewShowWelcomescreen) X(HelpApphelp)
    // One accessor per item of the menu bar, found by its name in the window's bar;
    // nothing for a name the bar lacks, ns::NilObjectException without a bar.
#define SLEEPHISTORYVIEWER_MENU_ACCESSOR(name) virtual fw::MenuItem* name() const;
    SLEEPHISTORYVIEWER_MENU_ITEMS(SLEEPHISTORYVIEWER_MENU_ACCESSOR)
#undef SLEEPHISTORYVIEWER_MENU_ACCESSOR
    void AddMenuHandlers() override;
    void EnableMenuItems() override;
    virtual bool _FileClose_Action();
    virtual bool _ViewPreviousTab_Action();
    virtual bool _ViewMoveTabtoWindow_Action();
    virtual bool _ViewNextTab_Action();
    virtual bool _EditPasteAndMatchStyle_Action();
    virtual bool _viewLastSleep_Action();
    virtual bool _ViewGetdetailedInfo_Action();
    virtual bool _ViewRefresh_Action();
    virtual bool _viewShowWelcomescreen_Action();
    virtual bool _EditInsertnote_Action();
    virtual bool _ViewShowViewOptions_Action();
    // Selects the newest sleep of the calendar's period; nothing when it has none.
    void showLastSleep();
    // Whether Option (Alt) is held at this moment; tests put their own answer in.
    static bool optionKeyDown();
    static void setOptionKeyForTesting(std::function<bool()> down);

    // ---- Main-window set-up and window events (sleepHistoryViewerMain.cpp) ----
    virtual void makeMainWindow();
    void Activate() override;
    bool CancelClose(bool appQuitting) override;
    void Open() override;
    void Close() override;
    void Deactivate() override;
    virtual void ScaleFactorChanged();
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;

    // ---- Refreshing (sleepHistoryViewerRefresh.cpp) ----
    virtual void updateList();
    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override;
    // The groups of potential problems handed to the overview panel: one per title of
    // itemsOfInterest, each holding its items from the last to the first.
    static QList<QList<std::shared_ptr<shChartGroup>>> groupItemsOfInterest(
        const std::vector<std::shared_ptr<shChartGroup>>& itemsOfInterest);

    // ---- History files, Export and Show In Finder (sleepHistoryViewerFile.cpp) ----
    // The history file the window shows now (following it when it moved); nothing in the
    // main window.
    std::optional<QFileInfo> file() const;
    // Binds the window to the file: a following reference, the document, the file's name
    // as the title and macInfo as the subtitle; nothing makes it show no file.
    void setFile(const std::optional<QFileInfo>& file);
    // Binds the calendar to the history file, read-only, and loads its newest period. On
    // false errorText holds the reason and the caller closes the window.
    virtual bool openFile(const QFileInfo& file, QString& errorText);
    // History windows are never saved: writes nothing and answers false.
    virtual bool writeData(const QFileInfo& file, QString& errorText);
    virtual bool _FileExport_Action();
    virtual bool _FileShowInFinder_Action();
    // Registers the two handlers above on the window (AddMenuHandlers calls it).
    void addFileMenuHandlers(fw::Window& window);

    // ---- Restoration and native window events (sleepHistoryViewerRestore.cpp) ----
    static inline const QString kClassIdentifier = QStringLiteral("sleepHistoryViewer");
    static inline const QString kSelectedItemKey = QStringLiteral("selectedItem");
    QJsonValue storeData() override;
    QString classIdentifier() override;
    // A window without a file becomes the main window; the stored record is selected
    // again, else the overview shows. The flag is left as it came.
    void restoreData(const QJsonValue& data, bool& placed) override;
    bool doNotRestore() override;
    void NSWindow_didChangeOcclusionState(quintptr window) override;
    void NSWindow_didChangeScreen(quintptr window) override;
    void NSWindow_willEnterFullScreen(quintptr window) override;
    void NSWindow_willExitFullScreen(quintptr window) override;
    void NSWindow_willMove(quintptr window) override;
    void NSWindow_willStartLiveResize(quintptr window) override;
    void NSWindow_willPositionSheetUsingRect(quintptr window, quintptr sheet, Foundation::NSRect& rect) override;
    void NSWindow_willUseFullScreenPresentationOptions(quintptr window, quint64& options) override;
    void NSWindow_newWindowForTab(quintptr window) override;
    // The content bounds that fit a window into a screen's visible area, all in top-down
    // screen coordinates: no taller or wider than the area, its frame's top not above the
    // area's; nothing when the window already fits.
    static std::optional<QRect> boundsFittingScreen(const QRect& bounds, const QRect& frame, const QRect& visible);

    // The open history file's database, which the calendar holds; null in the main window.
    std::shared_ptr<nocturoDatabase> fileDatabase;

    // The history file of a document window; empty in the main window.
    std::shared_ptr<folderitemReference> mfile;
    // The description of the Mac that recorded an opened history file.
    QString macInfo;
    // True only while the group popover selects one of a group's occurrences.
    bool fromOverviewPanel = false;
    // The visual-effect view behind the sidebar; this desktop has none, so it stays null.
    QPointer<QWidget> sidebarNSVEV;

protected:
    bool event(QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    // Puts the control into the toolbar item of that name.
    void placeInToolbar(QWidget& control, const QString& itemName);
    void setPanelWidths(int width);
    // Whether the desktop is asked to draw less translucency (the user default, since the
    // desktop does not say).
    static bool reduceTransparency();

    QPointer<calendarViewLTR> mcalendarView1;
    QPointer<fw::Canvas> msideBar;
    QPointer<NSScrollView> msidebarScroller;
    QPointer<NSWindowCloseAnimation> mcloseAnimation;
    QPointer<asyncProgressWindow> mprogressView;
    QPointer<sleepHistoryToolbar> mtoolie;
    QPointer<fw::SegmentedButton> msettingsButton;
    QPointer<fw::SegmentedButton> mcurrentButton;
    QPointer<fw::PushButton> mhelpButton;
    QPointer<Infopanel> mInfopanel1;
    QPointer<overViewPanel> moverViewPanel1;
    QPointer<fw::SegmentedButton> mcheckButton;
    QPointer<NCWindowBackgroundManager> mNCWBM;
};
