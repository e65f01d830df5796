/*
 * Runs the window that measures CPU use while the screens sleep. Open registers for the screens'
 * sleep and wake notifications. A sleep starts a VanHelsing measurement and the matching wake ends
 * it; the Test button does the same over a fixed delay. endCurrentHunt puts each finished
 * measurement at the top of the sidebar list, tagged on its row, and selects it. The selection
 * change then rebuilds the process list from that measurement. The sidebar rows are drawn through
 * a delegate that asks the window to clear their background first.
 */
#include "tracking/cpumonitor/ui/ProcessCPUUsage.h"

#include "bridge/messaging/KLNotificationObserver.h"
#include "bridge/messaging/nsNotifications.h"
#include "fw/Format.h"
#include "fw/Scheduler.h"
#include "fw/UserDefaults.h"
#include "platform/WorkspaceNotifications.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// Lets the window's handler clear a row's background before the list draws the cell.
class SleepRowDelegate : public QStyledItemDelegate {
public:
    // window_ is not owned; the delegate is parented to the list, which is itself a child of that
    // window.
    SleepRowDelegate(ProcessCPUUsage* window, QObject* parent) : QStyledItemDelegate(parent), window_(window) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        // Moving the origin to the cell's corner lets the handler draw from 0,0 at the cell's own
        // width and height.
        painter->translate(option.rect.topLeft());
        // The list is drawn into the window's opaque backing store: clearing shows the
        // sidebar's colour there.
        fw::Graphics g(*painter, option.rect.width(), option.rect.height(), window_->sidebarColour());
        const bool painted = window_->sleepList_CellBackgroundPaint(g, index.row(), index.column());
        painter->restore();
        // A handler returning true would replace the default drawing. This window's handler always
        // returns false, so the standard text and selection are drawn over the cleared background.
        if (!painted)
            QStyledItemDelegate::paint(painter, option, index);
    }

private:
    ProcessCPUUsage* window_;
};

}

ProcessCPUUsage::ProcessListBox::ProcessListBox(ProcessCPUUsage* window)
    : QTreeWidget(window), fw::Control(static_cast<QWidget&>(*this)), window_(window)
{
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("Process Name"), QStringLiteral("CPU %"), QStringLiteral("Secs"), QStringLiteral("Where")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAlternatingRowColors(true);
    setIconSize(QSize(16, 16));
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(true);
    // There is one alignment per column, and AddRow applies it to each new row; setColumnAlignment
    // changes it.
    alignments_.assign(4, Qt::AlignLeft);
}

void ProcessCPUUsage::ProcessListBox::Open()
{
    // "33%, 60, 60, *": a third of the list, two narrow columns, the rest.
    setColumnWidth(0, width() / 3);
    setColumnWidth(1, 60);
    setColumnWidth(2, 60);
    // Widths are set before the window's handler runs, which then right-aligns the numeric
    // columns.
    window_->processList_Open();
}

void ProcessCPUUsage::ProcessListBox::AddRow(const QStringList& cells)
{
    auto* item = new QTreeWidgetItem(this, cells);
    // The 24-point height on column 0 sets the row's height; with uniform row heights, every row
    // matches it.
    item->setSizeHint(0, QSize(0, 24));
    for (int column = 0; column < 4; ++column)
        item->setTextAlignment(column, alignments_[column] | Qt::AlignVCenter);
}

void ProcessCPUUsage::ProcessListBox::setColumnAlignment(int column, Qt::Alignment alignment)
{
    // column must be 0 to 3, the size of alignments_.
    alignments_[column] = alignment;
    headerItem()->setTextAlignment(column, alignment | Qt::AlignVCenter);
    // Rows already present are realigned too, so changing an alignment after rows are added still
    // takes effect.
    for (int row = 0; row < topLevelItemCount(); ++row)
        topLevelItem(row)->setTextAlignment(column, alignment | Qt::AlignVCenter);
}

QImage ProcessCPUUsage::ProcessListBox::rowPicture(int row) const
{
    // The original image is kept under UserRole, so rowPicture returns it rather than the icon
    // made from it; a row without one gives a null image.
    return topLevelItem(row)->data(0, Qt::UserRole).value<QImage>();
}

void ProcessCPUUsage::ProcessListBox::setRowPicture(int row, const QImage& picture)
{
    QTreeWidgetItem* item = topLevelItem(row);
    item->setData(0, Qt::UserRole, picture);
    // A null picture clears the row's icon.
    item->setIcon(0, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

ProcessCPUUsage::SleepListBox::SleepListBox(ProcessCPUUsage* window) : QListWidget(window), fw::Control(static_cast<QWidget&>(*this))
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    // Every layer is transparent so that the sidebar background behind the list shows between
    // rows.
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    setItemDelegate(new SleepRowDelegate(window, this));
}

void ProcessCPUUsage::SleepListBox::InsertRow(int row, const QString& text)
{
    auto* item = new QListWidgetItem(text);
    item->setSizeHint(QSize(0, 24));
    insertItem(row, item);
    // tags_ runs parallel to the rows, so inserting at the same index keeps each measurement on
    // its row. A new row's tag stays null until setRowTag.
    tags_.insert(tags_.begin() + row, nullptr);
    lastAdded_ = row;
}

std::shared_ptr<VanHelsing> ProcessCPUUsage::SleepListBox::RowTag(int row) const
{
    // An out-of-range row, including -1 for no selection, gives null.
    return row >= 0 && row < static_cast<int>(tags_.size()) ? tags_[row] : nullptr;
}

void ProcessCPUUsage::SleepListBox::setRowTag(int row, std::shared_ptr<VanHelsing> measurement)
{
    // at throws for a row that does not exist.
    tags_.at(row) = std::move(measurement);
}

ProcessCPUUsage::ProgressWheel::ProgressWheel(QWidget* parent) : QProgressBar(parent), fw::Control(static_cast<QWidget&>(*this))
{
    // A 0 to 0 range makes the bar show a busy indicator with no progress value.
    setRange(0, 0);
    setTextVisible(false);
}

ProcessCPUUsage::ProcessCPUUsage()
{
    setWindowTitle(kTitle);
    resize(900, 800);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    processList_ = new ProcessListBox(this);
    // The list starts at x 222 and is 678 wide, so it ends at the window's 900-point right edge.
    processList_->setBounds(222, 50, 678, 750);
    processList_->setLocks(true, true, true, true);

    testButton_ = new fw::PushButton(this);
    testButton_->setText(QStringLiteral("Test"));
    testButton_->setBounds(59, 18, 80, 20);
    testButton_->ActionHandler = [this] { TestButton_Action(); };

    sleepList_ = new SleepListBox(this);
    sleepList_->setBounds(0, 50, kSidebarWidth, 750);
    sleepList_->setLocks(true, true, false, true);
    // Any change of the selected measurement rebuilds the process list.
    QObject::connect(sleepList_, &QListWidget::currentRowChanged, this, [this](int) { sleepList_Change(); });

    progressWheel_ = new ProgressWheel(this);
    progressWheel_->setBounds(151, 20, 16, 16);
    progressWheel_->setVisible(false);

    huntTitle_ = new fw::Label(this);
    huntTitle_->setText(QStringLiteral("CPU usage results"));
    huntTitle_->setBounds(241, 18, 511, 20);
    huntTitle_->setLocks(true, true, true, false);

    operatingLabel_ = new fw::Label(this);
    QString operating = kOperatingText;
    // Carriage returns become line feeds so that the wrapped label breaks its lines where the text
    // means to.
    operatingLabel_->setText(operating.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    operatingLabel_->setWordWrap(true);
    operatingLabel_->setBounds(0, 0, 328, 129);

    showAllProcesses_ = new CheckBox(this);
    showAllProcesses_->setText(QStringLiteral("All Processes"));
    showAllProcesses_->setBounds(764, 18, 116, 20);
    showAllProcesses_->setLocks(false, true, true, false);
    // The toggle handler does nothing while the box is disabled; Open relies on this while it
    // restores the setting.
    QObject::connect(showAllProcesses_, &QCheckBox::toggled, this, [this](bool) { showAllProcesses_Action(); });
}

ProcessCPUUsage::~ProcessCPUUsage() = default;

void ProcessCPUUsage::Open()
{
    // The observer exists only between Open and Close, and Close destroys it.
    observer_ = std::make_unique<KLNotificationObserver>();
    observer_->setReceivedMessageHandler([this](KLNotificationObserver&, const QString& name, ns::Notification*) {
        // Delivered from the event loop, which an exception must not cross.
        try {
            receivedMessage(name);
        } catch (...) {
            fw::reportUnhandledException(std::current_exception());
        }
    });
    ns::Object* center = ns::workspaceNotificationCenter();
    observer_->addNotification(center, QString::fromLatin1(platform::kScreensDidSleepNotification));
    observer_->addNotification(center, QString::fromLatin1(platform::kScreensDidWakeNotification));

    // This centres the operating label over the process list before anything is selected.
    updatelabel();

    // The sidebar's background lies behind every other control and follows the
    // window's height; the Test button and the progress wheel sit on it.
    sidebar_ = new QWidget(this);
    // The object name scopes the style sheet to this widget alone, so its children keep their own
    // look.
    sidebar_->setObjectName(QStringLiteral("sidebarBackground"));
    sidebar_->setAttribute(Qt::WA_StyledBackground);
    sidebar_->setStyleSheet(QStringLiteral("#sidebarBackground { background: %1; }").arg(sidebarColour().name()));
    sidebar_->setGeometry(1, 0, kSidebarWidth, height());
    // Lowering places the sidebar beneath every sibling, so the lists and labels stay in front.
    sidebar_->lower();
    sidebar_->show();
    // With reduced transparency the sidebar is hidden, and sidebarColour falls back to the plain
    // window colour.
    if (reduceTransparency)
        sidebar_->hide();
    for (QWidget* moved : {static_cast<QWidget*>(testButton_), static_cast<QWidget*>(progressWheel_)}) {
        const QRect frame = moved->geometry();
        const bool visible = !moved->isHidden();
        moved->setParent(sidebar_);
        // Reparenting hides a widget, so its visibility is put back. The sidebar starts at x 1, so
        // moving the frame 1 point left keeps each control where it was in the window.
        moved->setGeometry(frame.translated(-1, 0));
        moved->setVisible(visible);
    }

    // The box is disabled while the stored setting is applied, so the toggle neither rebuilds the
    // list nor writes the value back.
    showAllProcesses_->setEnabled(false);
    showAllProcesses_->setChecked(fw::UserDefaults::standardUserDefaults().boolForKey(kShowAllProcessesKey));
    showAllProcesses_->setEnabled(true);

    isOpen = true;
}

QColor ProcessCPUUsage::sidebarColour() const
{
    if (sidebar_ == nullptr || sidebar_->isHidden())
        return palette().color(QPalette::Window);
    // Before Open, or while the sidebar is hidden, this is the window colour; otherwise the colour
    // is that shade 6% darker.
    return palette().color(QPalette::Window).darker(106);
}

void ProcessCPUUsage::Close()
{
    isOpen = false;
    // No notification reaches a closed window.
    observer_.reset();
}

void ProcessCPUUsage::Resized()
{
    // sidebar_ is null until Open creates it.
    if (sidebar_ != nullptr)
        sidebar_->resize(kSidebarWidth, height());
    updatelabel();
}

void ProcessCPUUsage::receivedMessage(const QString& name)
{
    if (name == QLatin1String(platform::kScreensDidSleepNotification)) {
        auto measurement = std::make_shared<VanHelsing>();
        // A new screen sleep replaces any unfinished measurement, which is then dropped without a
        // row. VanHelsing takes its first snapshot in its constructor.
        currentHunt = measurement;
        currentHunt->sleepScreen = true;
    } else if (name == QLatin1String(platform::kScreensDidWakeNotification)) {
        // A wake with no measurement (the window opened while the screens slept) has
        // nothing to end.
        if (!currentHunt)
            return;
        currentHunt->sleepScreen = false;
        endCurrentHunt();
    }
}

void ProcessCPUUsage::endCurrentHunt()
{
    // endTracking takes the second snapshot and builds the description used as the row's text.
    currentHunt->endTracking();
    // Newest first: each finished measurement goes in at row 0, so LastAddedRowIndex is 0 here.
    sleepList_->InsertRow(0, currentHunt->description);
    sleepList_->setRowTag(sleepList_->LastAddedRowIndex(), currentHunt);
    // Inserting above the selection keeps the same measurement selected under a new row
    // index, which raises no change; selecting the new row does.
    sleepList_->setListIndex(sleepList_->LastAddedRowIndex());
}

void ProcessCPUUsage::TestButton_Action()
{
    progressWheel_->setVisible(true);
    testButton_->setEnabled(false);
    auto measurement = std::make_shared<VanHelsing>();
    // Like a screen sleep, the test replaces any measurement already running.
    currentHunt = measurement;
    // Bound to the window: a closed window is gone and the call with it.
    fw::CallLater(kDemoMilliseconds, this, [this] { endDemo(); });
}

void ProcessCPUUsage::endDemo()
{
    // This ends whatever measurement is current after the delay, which a screen sleep in between
    // may have replaced.
    if (currentHunt)
        endCurrentHunt();
    progressWheel_->setVisible(false);
    testButton_->setEnabled(true);
}

void ProcessCPUUsage::processList_Open()
{
    // CPU % and Secs are numbers and read better right-aligned.
    processList_->setColumnAlignment(1, Qt::AlignRight);
    processList_->setColumnAlignment(2, Qt::AlignRight);
}

void ProcessCPUUsage::sleepList_Change()
{
    updateProcessList();
}

bool ProcessCPUUsage::sleepList_CellBackgroundPaint(fw::Graphics& g, int row, int column)
{
    (void)column;
    // Only unselected rows are cleared to the sidebar colour; the selected row keeps the highlight
    // that the default drawing adds.
    if (!sleepList_->Selected(row))
        g.ClearRect(0, 0, g.Width(), g.Height());
    return false;
}

void ProcessCPUUsage::showAllProcesses_Action()
{
    // Changes made while the box is disabled (in Open) neither rebuild the list nor persist.
    if (!showAllProcesses_->isEnabled())
        return;
    updateProcessList();
    fw::UserDefaults::standardUserDefaults().setBool(showAllProcesses_->isChecked(), kShowAllProcessesKey);
}

void ProcessCPUUsage::updateProcessList()
{
    // The list is hidden while it is emptied and refilled.
    processList_->setVisible(false);
    processList_->RemoveAllRows();
    const int selected = sleepList_->ListIndex();
    if (selected < 0) {
        huntTitle_->setText(kNoSleepSelected);
    } else if (const auto measurement = sleepList_->RowTag(selected)) {
        huntTitle_->setText(measurement->description);
        // Ticks divided by 60 give seconds, the same conversion VanHelsing uses for its active
        // time.
        const double activeSeconds = measurement->CPUTimeAsTicks / 60.0;
        // processes is in ascending total time, so walking it backwards lists the largest
        // consumers first.
        for (auto i = static_cast<qsizetype>(measurement->processes.size()) - 1; i >= 0; --i) {
            const auto& record = measurement->processes[i];
            // Unless "All Processes" is checked, only records that are regular applications are
            // shown.
            if (!showAllProcesses_->isChecked() && !record->canActivate)
                continue;
            QString name = record->name;
            if (!record->children.empty())
                name += QStringLiteral(" (") + QString::number(record->children.size() + 1) + QStringLiteral(" processes)");
            // No active time gives no finite share: the cell stays empty.
            const double share = record->time / activeSeconds;
            // For example, 3 seconds out of 120 active seconds gives a share of 0.025. Zero active
            // seconds gives an infinite or NaN share, and the cell stays empty.
            const QString percent = std::isfinite(share) ? fw::Format(share, QStringLiteral("0.00%")) : QString();
            processList_->AddRow({name, percent, fw::Format(record->time, QStringLiteral("0.00")), record->path});
            const int row = processList_->LastAddedRowIndex();
            // The full folder is also given as the cell's help tag, since the column can cut it
            // off.
            processList_->setCellHelpTag(row, 3, record->path);
            processList_->setRowPicture(row, record->icon);
        }
    }
    processList_->setVisible(true);
    // The operating hint shows only while no measurement is selected, raised above the list it
    // overlaps.
    operatingLabel_->setVisible(sleepList_->ListIndex() < 0);
    operatingLabel_->raise();
}

void ProcessCPUUsage::updatelabel()
{
    // The label is centred across the list and placed a third of the way down. For example, a list
    // at 222 that is 678 wide and a 328-wide label give left 397; an 800-point window and a
    // 129-high label give top 223.
    const int left = static_cast<int>(processList_->Left() + (processList_->Width() - operatingLabel_->Width()) / 2.0);
    const int top = static_cast<int>((height() - operatingLabel_->Height()) / 3.0);
    operatingLabel_->setLeft(left);
    operatingLabel_->setTop(top);
}
