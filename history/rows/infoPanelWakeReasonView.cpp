/*
 * Builds and drives the wake-reason row. Shared helpers format the value and lay out a
 * name-and-value pair, setDetails fills the labels and keeps the raw reason and its kind, and a
 * click runs showOccurrences. That method finds the history window's calendar and asks
 * occurrencesQuery for a statement over the calendar's database, limited to the period on screen.
 * It then turns each result row into a record of an IOIGroupViewer popover anchored to this row.
 * contextMenuEvent builds the contextual menu and then answers the chosen item through two
 * separate methods.
 */
#include "history/rows/infoPanelWakeReasonView.h"
#include "history/rows/wakeReasonNaming.h"

#include "fw/Format.h"
#include "fw/ui/Label.h"
#include "history/calendar/calendarViewLTR.h"
#include "history/rows/IOIGroupViewer.h"
#include "history/window/sleepHistoryViewer.h"
#include "kit/KIVErrorDialogs.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/nocturoDatabase.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

QString infoListValueText(qint64 count, qint64 total)
{
    // With a total the value is the fraction count/total, formatted with the percent pattern: a
    // count of 3 and a total of 4 give 0.75.
    if (total != 0)
        return fw::Format(double(count) / double(total), QStringLiteral("0%"));
    // The grouping pattern prints nothing at all for 0.
    if (count == 0)
        return QStringLiteral("0");
    // Without a total the count is printed grouped: 1234 gives "1,234".
    return fw::Format(double(count), QStringLiteral("###,###,###,###"));
}

void infoListFitLabels(fw::Label& name, fw::Label& value)
{
    // The right edge is read before the resize, so the value grows or shrinks leftwards. With x
    // 182 and width 100 the edge is 282, and a text 30 wide puts the label at 252. The name,
    // starting at 10, then gets 252 - 8 - 10 = 234.
    const int right = value.x() + value.width();
    const int width = value.sizeHint().width();
    value.QWidget::setGeometry(right - width, value.y(), width, value.height());
    name.QWidget::setGeometry(name.x(), name.y(), value.x() - 8 - name.x(), name.height());
}

fw::Label* infoListRowLabel(QWidget* row, const char* name, int left, Qt::Alignment alignment)
{
    // Plain text, so a reason containing markup-like characters shows as typed. The 100-wide frame
    // is only a start, since setDetails refits both labels.
    auto* label = new fw::Label(row);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->QWidget::setGeometry(left, 0, 100, 24);
    return label;
}

infoPanelWakeReasonView::infoPanelWakeReasonView(QWidget* parent) : infoListItemClickable(parent)
{
    // The value label at 182 with width 100 ends at 282, leaving 14 points on the right.
    resize(296, 24);
    setFocusPolicy(Qt::NoFocus);
    reason_ = infoListRowLabel(this, "settingName", 10, Qt::AlignLeft);
    reason_->QLabel::setText(QStringLiteral("coreaudiod"));
    reason_->setLocks(true, true, true, true);
    value_ = infoListRowLabel(this, "settingStringValue", 182, Qt::AlignRight);
    value_->setLocks(false, true, true, true);
}

void infoPanelWakeReasonView::setDetails(const QString& reason, qint64 value, qint64 entryType, qint64 total)
{
    // The raw reason is kept apart from the shown name, because the tooltip, "Copy name" and the
    // occurrences query all use the raw text.
    fullReason_ = reason;
    reason_->QLabel::setText(filterWakeReasonName(reason));
    value_->QLabel::setText(infoListValueText(value, total));
    // Fitting must come after both setText calls, since it measures the value label's new
    // sizeHint.
    infoListFitLabels(*reason_, *value_);
    entryType_ = entryType;
    setToolTip(plainToolTip(reason));
}

void infoPanelWakeReasonView::ConstructContextualMenu(QMenu& menu)
{
    QAction* copy = menu.addAction(QStringLiteral("Copy name"));
    copy->setData(QStringLiteral("copy"));
}

void infoPanelWakeReasonView::ContextualMenuAction(const QAction& item)
{
    // The item is recognised by its data string, compared case-insensitively, so its visible title
    // does not matter.
    if (item.data().toString().compare(QStringLiteral("copy"), Qt::CaseInsensitive) == 0)
        QGuiApplication::clipboard()->setText(fullReason_);
}

void infoPanelWakeReasonView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    ConstructContextualMenu(menu);
    // exec blocks until the menu closes and returns null when it is dismissed, in which case
    // nothing runs.
    if (QAction* chosen = menu.exec(event->globalPos()))
        ContextualMenuAction(*chosen);
}

QString infoPanelWakeReasonView::likePrefix(const QString& prefix)
{
    QString escaped = prefix;
    // The backslash is escaped first, because escaping it after % and _ would double the
    // backslashes just added. For "a_b%", the % gives "a_b\%", the _ gives "a\_b\%", and the
    // wildcard makes "a\_b\%%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped + QLatin1Char('%');
}

infoPanelWakeReasonView::query infoPanelWakeReasonView::occurrencesQuery(qint64 entryType, const QString& reason,
                                                                         const QString& sessionID,
                                                                         const QString& periodCondition,
                                                                         const fw::DatabaseValues& periodValues)
{
    query result;
    const QString head = QStringLiteral("SELECT events.rowid, events.startTotalSeconds, sessions.endTotalSeconds "
                                        "FROM events LEFT JOIN sessions ON events.sessionUUID = sessions.UUID ");
    // Kind 2 matches the sleep session's wakeReason through a join on sleepSessions. Kind 5
    // matches the event's own value column and, when sessionID is set, only sessions whose log
    // begins with it.
    if (entryType == 2) {
        result.sql = head + QStringLiteral("LEFT JOIN sleepSessions ON events.sessionUUID = sleepSessions.UUID "
                                           "WHERE events.type = ? AND sleepSessions.wakeReason = ? ");
        result.values = {fw::DatabaseValue(entryType), fw::DatabaseValue(reason)};
    } else if (entryType == 5) {
        result.sql = head + QStringLiteral("WHERE events.type = ? AND value = ? ");
        result.values = {fw::DatabaseValue(entryType), fw::DatabaseValue(reason)};
        if (!sessionID.isEmpty()) {
            result.sql += QStringLiteral("AND sessions.log LIKE ? ESCAPE '\\' ");
            result.values.push_back(fw::DatabaseValue(likePrefix(sessionID)));
        }
    } else {
        // Any other kind returns an empty sql, which showOccurrences treats as having nothing to
        // list.
        return result;
    }
    // Placeholders and values line up in order: type and reason, then the optional log prefix,
    // then the period's values for the condition placed last. The condition goes in exactly as
    // given, directly before ORDER BY, so it must carry its own trailing space. Newest wakes come
    // first.
    result.sql += QStringLiteral("AND ") + periodCondition + QStringLiteral("ORDER BY startTotalSeconds DESC");
    result.values.insert(result.values.end(), periodValues.begin(), periodValues.end());
    return result;
}

IOIGroupViewer* infoPanelWakeReasonView::showOccurrences()
{
    auto* viewer = dynamic_cast<sleepHistoryViewer*>(window());
    // Each guard returns null without a message. A row outside a history window, or a calendar
    // without a database or overview data yet, has nothing to query.
    if (!viewer || !viewer->calendarView1())
        return nullptr;
    calendarViewLTR* calendar = viewer->calendarView1();
    if (!calendar->database || !calendar->overviewData)
        return nullptr;
    const query statement = occurrencesQuery(entryType_, fullReason_, sessionID, calendar->overviewData->SQLSelectTimeRange,
                                             calendar->overviewData->SQLSelectTimeRangeValues);
    if (statement.sql.isEmpty())
        return nullptr;
    fw::RowSet rows;
    try {
        // A failed select is reported to the user here, so the caller only sees null.
        rows = calendar->database->SelectSQL(statement.sql, statement.values);
    } catch (const fw::DatabaseException& error) {
        KIV::msgBoxError(QStringLiteral("Unable to list the wakes for this reason"), error.ErrorMessage(),
                         QStringLiteral("infoPanelWakeReasonView.action"));
        return nullptr;
    }
    auto* popover = fw::Window::create<IOIGroupViewer>();
    popover->documentWindow = viewer;
    for (auto& row : rows) {
        const double start = row.Column(QStringLiteral("startTotalSeconds")).DoubleValue();
        const fw::DatabaseValue end = row.Column(QStringLiteral("endTotalSeconds"));
        fw::Date date;
        // The start seconds become the record's date. The length is the session's end minus this
        // start, not the event's own duration.
        date.setTotalSeconds(start);
        // A wake whose session has not ended has no length yet.
        const std::optional<double> length = end.IsNull() ? std::nullopt : std::optional<double>(end.DoubleValue() - start);
        popover->addRecord(date, length, row.Column(QStringLiteral("rowid")).IntegerValue());
    }
    // The row set is closed only after every record has been read out of it.
    rows.Close();
    popover->setAutoClose(KLPopover::semitransient);
    popover->setAnimates(true);
    // The popover's title repeats the friendly name shown in the row, not the raw reason.
    popover->listTitle().QLabel::setText(reason_->QLabel::text());
    popover->setHeight();
    popover->showForControl(*this, KLPopover::minYEdge);
    return popover;
}

QString infoPanelWakeReasonView::filterWakeReasonName(const QString& reason)
{
    return wakeReasonNaming::filterWakeReasonName(reason);
}
