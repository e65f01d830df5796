#pragma once
// A row of the reasons that woke the Mac: the reason's friendly name and how many wakes
// (or which share of them) it accounts for. The whole reason is the row's tooltip.
#include "history/rows/infoPanelInfoListItem.h"

namespace fw {
class Label;
}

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
    fw::Label& reasonLabel() const { return *reason_; }
    fw::Label& valueLabel() const { return *value_; }

    // The raw reason while showOriginalReasons is on, else its friendly name (for now the
    // raw reason as well).
    static QString filterWakeReasonName(const QString& reason);
    static inline bool showOriginalReasons = false;

private:
    fw::Label* reason_ = nullptr;
    fw::Label* value_ = nullptr;
    QString fullReason_;
    qint64 entryType_ = 0;
};
