/*
 * Builds the wake-reason comparison window and fills it. The nested List is a flat five-column
 * tree whose column widths resizeEvent sets on every resize. scan hands the database and a
 * classifier to rescanWakeReasons and appends one row per returned sleep, with a star in the last
 * column where the stored and derived reasons differ.
 */
#include "tracking/assertions/ui/wakeReasonDiscovery.h"

#include "fw/Database.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QHeaderView>

#include <stdexcept>

namespace {

constexpr int kFirstColumnWidth = 100;
constexpr int kLastColumnWidth = 30;

}

wakeReasonDiscovery::List::List(QWidget* parent) : QTreeWidget(parent), fw::Control(static_cast<QTreeWidget&>(*this))
{
    setColumnCount(5);
    setHeaderLabels({QStringLiteral("Session UUID"), QStringLiteral("kIOPMRootDomainWakeReasonKey"),
                     QStringLiteral("Old Reason"), QStringLiteral("New Reason"), QString()});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformRowHeights(false);
    header()->setSectionsMovable(false);
    // The last section must not stretch, because resizeEvent assigns every width itself and the
    // five widths already add up to the viewport's width.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

void wakeReasonDiscovery::List::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    const int available = viewport()->width();
    // Whatever the two fixed columns leave is split over the three middle ones, and the remainder
    // goes one point at a time to the leftmost of them. For example, a 800-point viewport leaves
    // 670: column 1 gets 224, and columns 2 and 3 get 223 each. A viewport under 130 points leaves
    // 0, so the middle columns collapse.
    const int shared = std::max(0, available - kFirstColumnWidth - kLastColumnWidth);
    header()->resizeSection(0, kFirstColumnWidth);
    for (int column = 1; column <= 3; ++column)
        header()->resizeSection(column, shared / 3 + (column <= shared % 3 ? 1 : 0));
    header()->resizeSection(4, kLastColumnWidth);
}

wakeReasonDiscovery::wakeReasonDiscovery()
{
    setWindowTitle(QStringLiteral("Wake Reason Discovery"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(800, 400);

    listbox1_ = new List(this);
    listbox1_->QWidget::setGeometry(0, 0, 800, 400);
    listbox1_->setLocks(true, true, true, true);
}

void wakeReasonDiscovery::scan(std::shared_ptr<fw::Database> database)
{
    // The default classifier is shChartScreenEvent::discoverWakeReason_jun22.
    scan(std::move(database), &shChartScreenEvent::discoverWakeReason_jun22);
}

void wakeReasonDiscovery::scan(std::shared_ptr<fw::Database> database, const wakeReasonClassifier& classify)
{
    if (!database)
        throw std::invalid_argument("wakeReasonDiscovery.scan: no database");
    // The database is held in database_, which keeps it alive as long as the window.
    database_ = std::move(database);

    // Rows are only appended, so a second scan adds every sleep again below the first set.
    for (const wakeReasonRescanRow& row : rescanWakeReasons(*database_, classify)) {
        auto* item = new QTreeWidgetItem(listbox1_);
        item->setText(0, row.rowid);
        item->setText(1, row.kernelReason);
        item->setText(2, row.storedReason);
        item->setText(3, row.derivedReason);
        item->setText(4, row.differs ? QStringLiteral("*") : QString());
    }
}
