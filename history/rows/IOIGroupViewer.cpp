/*
 * Lists a group's records as two-column rows in a popover and links the selected row back to the
 * history window's calendar. Each cell keeps two texts: a sort text that the list orders by, and a
 * display text under kDisplayTextRole that the paint handler draws. The listGroup variants fill
 * the rows and then call setHeight to size the popover. Open sets the today and yesterday keys,
 * the date formatter and the initial descending date sort. The event filter takes over mouse
 * handling on the header and rows, routing presses to headerMouseDown and listMouseDown. A row's
 * tag holds the record's rowid, which getMatchingItem and listChange use to find and select the
 * matching calendar item.
 */
#include "history/rows/IOIGroupViewer.h"

#include "bridge/Foundation.h"
#include "bridge/KLDateFormatter.h"
#include "controls/lists/KLListboxForAqua.h"
#include "fw/Format.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/Label.h"
#include "history/calendar/calendarViewBase.h"
#include "history/calendar/calendarViewLTR.h"
#include "history/window/sleepHistoryViewer.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTreeWidgetItem>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace {

// The drawn text of a cell; the cell's own text is what the list sorts by.
constexpr int kDisplayTextRole = Qt::UserRole + 1;

}

// Scales the year by the mean year length and adds the day of the year, so the same year and day
// give the same key. Open compares these keys against now and now minus one day.
double IOIGroupViewer::rules::dayKey(const fw::Date& date)
{
    return date.Year() * 365.2422 + date.DayOfYear();
}

// Rounds to whole seconds so that two records in the same second get the same sort text.
QString IOIGroupViewer::rules::dateSortText(const fw::Date& date)
{
    return QString::number(std::llround(date.TotalSeconds()));
}

// A missing duration gives an empty text, which sorts before any padded number. Positive values
// are padded to 27 characters; for example, 90.4 rounds to 90 and becomes 25 zeros followed by
// "90". Negative values get a minus sign plus 26 padded digits, so they also come to 27
// characters, and because '-' sorts below '0' they all come before the positive values.
QString IOIGroupViewer::rules::durationSortText(std::optional<double> seconds)
{
    if (!seconds)
        return QString();
    const qint64 whole = std::llround(*seconds);
    if (whole < 0)
        return QLatin1Char('-') + QString::number(-whole).rightJustified(26, QLatin1Char('0'));
    return QString::number(whole).rightJustified(27, QLatin1Char('0'));
}

QString IOIGroupViewer::rules::dateCaption(const fw::Date& date, double today, double yesterday,
                                           const KLDateFormatter& formatter)
{
    // A key that equals neither today nor yesterday falls through to the formatter, so captions
    // change only when Open has refreshed the keys.
    const double key = dayKey(date);
    if (key == today)
        return calendarViewBase::kDateTodayCaption();
    if (key == yesterday)
        return calendarViewBase::kDateYesterdayCaption();
    return formatter.dateToString(date);
}

int IOIGroupViewer::rules::popoverHeight(int rowCount, int rowHeight, int headerHeight)
{
    // Only the list part is capped. For example, 5 rows of 25 with a 20-pixel header give 145 + 74
    // = 219, while 20 rows give 520, which is capped to 340, so 414.
    return std::min(kMaxListHeight, rowCount * rowHeight + headerHeight) + kChromeHeight;
}

int IOIGroupViewer::rules::columnAt(const QList<int>& widths, int x)
{
    // For example, with widths {180, 100} and x = 200, the running total 180 is not above 200 but
    // 280 is, so column 1 is returned. With x = 300 no total exceeds it, so the result falls back
    // to column 0.
    int total = 0;
    for (int column = 0; column < widths.size(); ++column) {
        total += widths[column];
        if (total > x)
            return column;
    }
    return 0;
}

IOIGroupViewer::IOIGroupViewer(QWidget* parent) : KLPopover(parent)
{
    resize(320, 340);
    title_ = new fw::Label(this);
    title_->setObjectName(QStringLiteral("listTitle"));
    QFont bold = font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setTextFormat(Qt::PlainText);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title_->QLabel::setText(QStringLiteral("Untitled"));
    title_->QWidget::setGeometry(20, 20, 225, 20);
    title_->setLocks(true, true, true, false);
    count_ = new fw::Label(this);
    count_->setObjectName(QStringLiteral("recordCountLabel"));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count_->QLabel::setText(QStringLiteral("Untitled"));
    count_->QWidget::setGeometry(200, 20, 100, 20);
    count_->setLocks(false, true, true, false);

    // A two-column list. Its sort is driven by hand from headerMouseDown, so the built-in sorting
    // and clickable sections are turned off.
    list_ = new KLListboxForAqua(this, 2);
    list_->setObjectName(QStringLiteral("Listbox1"));
    list_->QWidget::setGeometry(20, 52, 280, 268);
    list_->setLocks(true, true, true, true);
    list_->setHasHeader(true);
    list_->setHeaderAt(0, QStringLiteral("Date"));
    list_->setHeaderAt(1, QStringLiteral("Duration"));
    list_->setRowHeight(kDefaultRowHeight);
    QFont listFont = list_->font();
    listFont.setPixelSize(12);
    list_->setFont(listFont);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setRootIsDecorated(false);
    list_->setSortingEnabled(false);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsClickable(false);
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    list_->setBackgroundStyle(KLListboxForAqua::backgroundStyleValues::alternating);
    list_->setRowStyle(KLListboxForAqua::rowStyleValues::plain);
    list_->setBorderStyle(KLListboxForAqua::borderStyleValues::automatic);
    list_->setWallpaperTinting(KLListboxForAqua::wallpaperTintingValues::allowed);

    // Draws the display text instead of the sort text. Column 0 is inset 4 px from the left;
    // column 1 is right-aligned 4 px inside that column's width.
    list_->cellTextPaintHandler = [this](fw::Graphics& g, int row, int column, int x, int y) {
        const QString text = displayTextAt(row, column);
        if (column == 0)
            g.DrawText(text, x + 4, y);
        else if (column == 1)
            g.DrawText(text, list_->columnWidth(1) - 4 - g.TextWidth(text), y);
        return true;
    };
    list_->ChangeHandler = [this] { listChange(); };
    // The filter is installed on the rows viewport, the header, the header's viewport and the list
    // itself. eventFilter tells them apart to route clicks, resizes and Escape.
    list_->viewport()->installEventFilter(this);
    list_->header()->viewport()->installEventFilter(this);
    list_->header()->installEventFilter(this);
    list_->installEventFilter(this);
}

IOIGroupViewer::~IOIGroupViewer() = default;

void IOIGroupViewer::Open()
{
    // Rows added before Open find no date formatter and show the abbreviated date instead of Today
    // or Yesterday.
    KLPopover::Open();
    const fw::Date now;
    today = rules::dayKey(now);
    fw::Date before = now;
    // Yesterday is now minus one day, so its key follows the date type's own rollover across month
    // and year ends.
    before.setDay(before.Day() - 1);
    yesterday = rules::dayKey(before);
    dateFormatter = KLDateFormatter::createWithFormatString(QStringLiteral("MMM, d"), true, false);
    sortColumn_ = 0;
    // Directions are 1 for ascending, -1 for descending and 0 for unsorted. Column 0 starts
    // descending, so the first click on it turns ascending.
    directions_ = {-1, 0};
    list_->header()->setSortIndicatorShown(true);
    list_->header()->setSortIndicator(0, Qt::DescendingOrder);
    applyColumnWidths();
}

QString IOIGroupViewer::displayTextAt(int row, int column) const
{
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    return item ? item->data(column, kDisplayTextRole).toString() : QString();
}

int IOIGroupViewer::sortDirection(int column) const
{
    // A column outside the list reads as unsorted rather than failing.
    return column >= 0 && column < directions_.size() ? directions_[column] : 0;
}

void IOIGroupViewer::addRow(const fw::Date& date, const QString& secondSort, const QString& secondText, qint64 rowid)
{
    // The sort texts go into the cells themselves, and the captions go into the display role on
    // the following lines.
    const int row = list_->AddRow({rules::dateSortText(date), secondSort});
    QTreeWidgetItem* item = list_->topLevelItem(row);
    const QString caption = dateFormatter ? rules::dateCaption(date, today, yesterday, *dateFormatter)
                                          : date.AbbreviatedDate();
    item->setData(0, kDisplayTextRole, caption + QStringLiteral(" at ") + date.ShortTime());
    item->setData(1, kDisplayTextRole, secondText);
    // The rowid tag is the only link from a row back to its record; getMatchingItem looks it up in
    // the calendar.
    list_->setRowTagAt(row, QVariant(rowid));
}

void IOIGroupViewer::addRecord(const fw::Date& date, std::optional<double> duration, qint64 rowid)
{
    // The duration column is empty for a record without a duration, matching the empty sort text
    // from durationSortText.
    const QString text =
        duration ? Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
                       *duration, Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false)
                 : QString();
    addRow(date, rules::durationSortText(duration), text, rowid);
}

void IOIGroupViewer::listByDate(const groupCollection& items, sleepHistoryViewer* window, bool byEnd)
{
    documentWindow = window;
    for (const auto& item : items) {
        // Both dates are required even though only one is listed. Rows added before a bad record
        // stay in the list, and setHeight is not reached.
        if (!item || !item->startDate || !item->endDate)
            throw std::invalid_argument("IOIGroupViewer: a listed record has no start or end");
        addRecord(byEnd ? *item->endDate : *item->startDate, item->duration(), item->rowid);
    }
    setHeight();
}

void IOIGroupViewer::listGroup(const groupCollection& items, sleepHistoryViewer* window)
{
    listByDate(items, window, false);
}

void IOIGroupViewer::listGroupUsingEndDate(const groupCollection& items, sleepHistoryViewer* window)
{
    listByDate(items, window, true);
}

void IOIGroupViewer::listGroupWithWakeReason(const groupCollection& items, sleepHistoryViewer* window)
{
    documentWindow = window;
    for (const auto& item : items) {
        auto sleep = std::dynamic_pointer_cast<shChartScreenEvent>(item);
        if (!sleep || !sleep->startDate)
            throw std::invalid_argument("IOIGroupViewer: a record listed by wake reason is no sleep");
        // The wake reason serves as both the sort text and the drawn text, so this column sorts
        // alphabetically by reason.
        addRow(*sleep->startDate, sleep->wakeReason, sleep->wakeReason, sleep->rowid);
    }
    list_->setHeaderAt(1, QStringLiteral("Reason"));
    // Reasons are wider than durations, so the date column gives up part of its default 0.65
    // share.
    firstColumnShare_ = 0.55;
    applyColumnWidths();
    setHeight();
}

std::shared_ptr<shChartTimedItem> IOIGroupViewer::getMatchingItem() const
{
    const int row = list_->ListIndex();
    // There is no match with no selection, a window that has closed (the pointer then reads null)
    // or no calendar view.
    if (row < 0 || !documentWindow || !documentWindow->calendarView1())
        return nullptr;
    return documentWindow->calendarView1()->findTimedItemViaRowID(list_->RowTagAt(row).toLongLong());
}

void IOIGroupViewer::setHeight()
{
    const int rows = list_->RowCount();
    // Zero is written as "0" directly rather than through the grouping pattern.
    count_->QLabel::setText(rows == 0 ? QStringLiteral("0") : fw::Format(double(rows), QStringLiteral("###,###,###")));
    // Only the height follows the rows; the width stays as it was.
    resize(width(), rules::popoverHeight(rows, kDefaultRowHeight, list_->HeaderHeight()));
}

void IOIGroupViewer::hideDuration()
{
    // A share of 1.0 gives the date column the whole width and column 1 a width of 0.
    firstColumnShare_ = 1.0;
    applyColumnWidths();
}

void IOIGroupViewer::applyColumnWidths()
{
    // Before the list is laid out its viewport can report 0 width, so the list's own width is used
    // instead. For example, with a total of 280 and a share of 0.65, the columns get 182 and 98.
    const int total = list_->viewport()->width() > 0 ? list_->viewport()->width() : list_->width();
    const int first = int(total * firstColumnShare_);
    list_->setColumnWidth(0, first);
    list_->setColumnWidth(1, std::max(0, total - first));
}

void IOIGroupViewer::resizeEvent(QResizeEvent* event)
{
    KLPopover::resizeEvent(event);
    // The constructor resizes the popover before list_ exists, so the columns are only applied
    // once it does.
    if (list_)
        applyColumnWidths();
}

double IOIGroupViewer::ticksNow()
{
    using namespace std::chrono;
    // A monotonic clock keeps the double-click interval correct even if the wall clock is changed
    // between clicks.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void IOIGroupViewer::headerMouseDown(int x)
{
    QList<int> widths;
    for (int column = 0; column < list_->ColumnCount(); ++column)
        widths << list_->columnWidth(column);
    // The header's offset converts the click position into column coordinates when the header is
    // scrolled.
    const int column = rules::columnAt(widths, x + list_->header()->offset());
    sortColumn_ = column;
    // Grows the direction list so that any column found has an entry.
    while (directions_.size() <= column)
        directions_ << 0;
    // An unsorted or descending column becomes ascending, and an ascending one becomes descending.
    directions_[column] = rules::nextDirection(directions_[column]);
    const Qt::SortOrder order = directions_[column] == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
    list_->header()->setSortIndicator(column, order);
    // The selection follows its row through the sort, without announcing a change.
    const QSignalBlocker quiet(list_);
    list_->sortItems(column, order);
}

bool IOIGroupViewer::listMouseDown(const QPoint& position)
{
    // Double clicks are detected here rather than left to the list, because the filter swallows
    // the list's own mouse events.
    const double elapsed = ticksNow() - lastClick;
    const double interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    // A press within the system double-click interval of the last single click counts as a double
    // click. For example, with a 400 ms interval, presses 0.25 s apart qualify. It acts on the
    // current selection, not on the row under the pointer.
    if (lastClick != 0 && interval > elapsed) {
        if (list_->ListIndex() >= 0) {
            closePopover();
            // The record is selected after the popover closes, outside listChange, so
            // fromOverviewPanel stays false and this counts as an ordinary selection.
            if (documentWindow && documentWindow->calendarView1())
                documentWindow->calendarView1()->setSelectedItem(getMatchingItem());
        }
        return true;
    }
    QTreeWidgetItem* item = list_->itemAt(position);
    // A click on empty space gives -1 and clears the selection.
    const int row = item ? list_->indexOfTopLevelItem(item) : -1;
    // Setting the same index again is skipped, so clicking the selected row does not select it a
    // second time.
    if (row != list_->ListIndex())
        list_->setListIndex(row);
    // Only single clicks update lastClick, so the next press is measured against this one.
    lastClick = ticksNow();
    return true;
}

void IOIGroupViewer::listChange()
{
    if (list_->ListIndex() < 0 || !documentWindow)
        return;
    sleepHistoryViewer* window = documentWindow;
    // Cleared on every way out, or one failing selection would freeze the sidebar.
    struct flagScope {
        sleepHistoryViewer* window;
        ~flagScope() { window->fromOverviewPanel = false; }
    } scope{window};
    // Set while the calendar selects the record, so the sidebar can tell that this selection came
    // from the popover.
    window->fromOverviewPanel = true;
    const auto item = getMatchingItem();
    calendarViewLTR* calendar = window->calendarView1();
    if (!calendar)
        return;
    calendar->setSelectedItem(item);
    // Only group records are scrolled into view; other timed items are selected in place.
    if (auto group = std::dynamic_pointer_cast<shChartGroup>(item))
        calendar->scrollToItem(group);
}

bool IOIGroupViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Before the list exists there is nothing to route, so events go to the base class.
    if (!list_)
        return KLPopover::eventFilter(watched, event);
    const bool onHeader = watched == list_->header()->viewport() || watched == list_->header();
    const bool onRows = watched == list_->viewport();
    const QEvent::Type type = event->type();
    // A scroll bar that comes or goes changes the width the columns share.
    if (onRows && type == QEvent::Resize)
        applyColumnWidths();
    // Presses and double-click presses go through the popover's own handlers. Right and middle
    // presses are swallowed so the list never reacts to them.
    if ((onHeader || onRows) && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        if (onHeader)
            headerMouseDown(mouse->position().toPoint().x());
        else
            listMouseDown(mouse->position().toPoint());
        return true;
    }
    // Releases and moves are swallowed too, so the list cannot drag a selection or start its own
    // handling of a click.
    if ((onHeader || onRows) && (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove))
        return true;
    // Escape closes the popover but still passes on to the base class.
    if (watched == list_ && type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        closePopover();
    return KLPopover::eventFilter(watched, event);
}
