#pragma once
// The window that finds out which processes used the processor while the displays
// slept: every screen sleep starts a measurement, the following screen wake ends it and
// adds it at the top of the sleep list; the process list shows the selected one. Its
// Test button makes a ten-second measurement of the same kind. Nothing is stored.
#include "fw/ui/Control.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/Window.h"
#include "tracking/cpumonitor/VanHelsing.h"

#include <QCheckBox>
#include <QListWidget>
#include <QProgressBar>
#include <QTreeWidget>

#include <memory>

class KLNotificationObserver;

class ProcessCPUUsage : public fw::Window {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Process CPU Usage");
    static inline const QString kShowAllProcessesKey = QStringLiteral("ProcessCPUUsage.showAllProcesses");
    static inline const QString kNoSleepSelected = QStringLiteral("No Sleep selected");
    static inline const QString kOperatingText = QStringLiteral(
        "Leave this window open while your Mac goes to sleep to capture the CPU usage of processes while the "
        "computer is in insomnia.\r\rSometimes an app can use the CPU heavily and that can lead to excessive "
        "energy usage.");
    static constexpr int kDemoMilliseconds = 10000;
    static constexpr int kSidebarWidth = 222;

    // True from the end of Open until Close.
    static inline bool isOpen = false;

    // The open window, or a new one (hidden until shown).
    static ProcessCPUUsage* implicitInstance() { return fw::Window::implicitInstance<ProcessCPUUsage>(); }

    // The process list: four columns, a picture at the left of a row's first cell.
    class ProcessListBox : public QTreeWidget, public fw::Control {
    public:
        explicit ProcessListBox(ProcessCPUUsage* window);
        void Open() override;
        void RemoveAllRows() { clear(); }
        void AddRow(const QStringList& cells);
        int LastAddedRowIndex() const { return topLevelItemCount() - 1; }
        QString CellText(int row, int column) const { return topLevelItem(row)->text(column); }
        QString CellHelpTag(int row, int column) const { return topLevelItem(row)->toolTip(column); }
        void setCellHelpTag(int row, int column, const QString& tag) { topLevelItem(row)->setToolTip(column, tag); }
        Qt::Alignment ColumnAlignment(int column) const { return alignments_[column]; }
        void setColumnAlignment(int column, Qt::Alignment alignment);
        int RowCount() const { return topLevelItemCount(); }
        QImage rowPicture(int row) const;
        void setRowPicture(int row, const QImage& picture);

    private:
        ProcessCPUUsage* window_;
        std::vector<Qt::Alignment> alignments_;
    };

    // The sleep list: one row per ended measurement, its tag the measurement itself.
    class SleepListBox : public QListWidget, public fw::Control {
    public:
        explicit SleepListBox(ProcessCPUUsage* window);
        void InsertRow(int row, const QString& text);
        int ListIndex() const { return currentRow(); }
        void setListIndex(int row) { setCurrentRow(row); }
        std::shared_ptr<VanHelsing> RowTag(int row) const;
        void setRowTag(int row, std::shared_ptr<VanHelsing> measurement);
        bool Selected(int row) const { return row >= 0 && row < count() && item(row)->isSelected(); }
        int LastAddedRowIndex() const { return lastAdded_; }

    private:
        std::vector<std::shared_ptr<VanHelsing>> tags_;  // by row
        int lastAdded_ = -1;
    };

    class ProgressWheel : public QProgressBar, public fw::Control {
    public:
        explicit ProgressWheel(QWidget* parent);
    };
    class CheckBox : public QCheckBox, public fw::Control {
    public:
        explicit CheckBox(QWidget* parent) : QCheckBox(parent), fw::Control(static_cast<QWidget&>(*this)) {}
    };

    ProcessCPUUsage();
    ~ProcessCPUUsage() override;

    ProcessListBox& processList() const { return *processList_; }
    fw::PushButton& TestButton() const { return *testButton_; }
    SleepListBox& sleepList() const { return *sleepList_; }
    ProgressWheel& ProgressWheel1() const { return *progressWheel_; }
    fw::Label& huntTitle() const { return *huntTitle_; }
    fw::Label& operatingLabel() const { return *operatingLabel_; }
    CheckBox& showAllProcesses() const { return *showAllProcesses_; }
    // The translucent background of the sidebar, behind the sleep list.
    QWidget& sidebarBackground() const { return *sidebar_; }
    // What shows through a cleared row of the sleep list.
    QColor sidebarColour() const;

    std::shared_ptr<VanHelsing> currentHunt;

    // The measurement cycle: a screen sleep starts a measurement, a screen wake ends it.
    void receivedMessage(const QString& name);
    void TestButton_Action();
    void endDemo();

    void processList_Open();
    void sleepList_Change();
    // Clears every cell of an unselected row so that the sidebar shows through; answers
    // false so that the list still draws the selection.
    bool sleepList_CellBackgroundPaint(fw::Graphics& g, int row, int column);
    void showAllProcesses_Action();
    void updateProcessList();
    void updatelabel();

    // The reduced-transparency setting of the desktop, read once when a window opens.
    static inline bool reduceTransparency = false;

protected:
    void Open() override;
    void Close() override;
    void Resized() override;

private:
    void endCurrentHunt();

    ProcessListBox* processList_;
    fw::PushButton* testButton_;
    SleepListBox* sleepList_;
    ProgressWheel* progressWheel_;
    fw::Label* huntTitle_;
    fw::Label* operatingLabel_;
    CheckBox* showAllProcesses_;
    QWidget* sidebar_ = nullptr;
    std::unique_ptr<KLNotificationObserver> observer_;
};
