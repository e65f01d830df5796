#pragma once
// A row of the reasons that woke the Mac: the reason's friendly name and how many wakes
// (or which share of them) it accounts for. The whole reason is the row's tooltip and
// its "Copy name". In a history window a click lists the matching wakes of the period on
// screen in a popover beside the row.
#include "fw/Database.h"
#include "history/rows/infoPanelInfoListItem.h"

namespace fw {
class Label;
}
class QMenu;
class QAction;
class IOIGroupViewer;

// The value of a wake-reason or group row: the share of the total ("75%"), or with a
// total of 0 the count itself, grouped by thousands ("1,234"; "0" for none).
QString infoListValueText(qint64 count, qint64 total);
// Fits the value label to its text, keeping its right edge, and lets the name end 8
// points before it.
void infoListFitLabels(fw::Label& name, fw::Label& value);
// One of the two plain-text labels of a name-and-value row, 12 pixels, 24 high.
fw::Label* infoListRowLabel(QWidget* row, const char* name, int left, Qt::Alignment alignment);

class infoPanelWakeReasonView : public infoListItemClickable {
    Q_OBJECT

public:
    explicit infoPanelWakeReasonView(QWidget* parent);

    // entryType: 2 a sleep's wake reason, 5 a dark-wake reason. With a total of 0 the
    // value shows itself, else its share of the total.
    void setDetails(const QString& reason, qint64 value, qint64 entryType, qint64 total);

    // When set, a click lists only the dark wakes of this sleep.
    QString sessionID;

    QString fullReason() const { return fullReason_; }
    qint64 entryType() const { return entryType_; }
    fw::Label& settingName() const { return *reason_; }
    fw::Label& settingStringValue() const { return *value_; }
    fw::Label& reasonLabel() const { return *reason_; }
    fw::Label& valueLabel() const { return *value_; }

    // The contextual menu: "Copy name" puts the raw reason on the clipboard.
    void ConstructContextualMenu(QMenu& menu);
    void ContextualMenuAction(const QAction& item);

    // The click lists the row's wakes in a popover.
    void action() override { showOccurrences(); }
    // Outside a history window nothing. Otherwise the popover it opened, or null when the
    // query failed (the error dialog has told the user) or the row's kind has no query.
    IOIGroupViewer* showOccurrences();

    // The statement and its values that list the row's wakes within the period (the
    // period's condition and values appended); empty for a kind with no query.
    struct query {
        QString sql;
        fw::DatabaseValues values;
    };
    static query occurrencesQuery(qint64 entryType, const QString& reason, const QString& sessionID,
                                  const QString& periodCondition, const fw::DatabaseValues& periodValues);
    // The text that matches exactly the texts starting with prefix under LIKE … ESCAPE '\'.
    static QString likePrefix(const QString& prefix);

    // The raw reason while showOriginalReasons is on, else its friendly name.
    static QString filterWakeReasonName(const QString& reason);
    static inline bool showOriginalReasons = false;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    fw::Label* reason_ = nullptr;
    fw::Label* value_ = nullptr;
    QString fullReason_;
    qint64 entryType_ = 0;
};
