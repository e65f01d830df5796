#pragma once
// A note or event marker at one moment of the history, drawn by the calendar as an icon.
#include "tracking/items/shChartItem.h"

#include <QImage>

class shChartScreenEvent;

class shChartNote : public shChartTimedItem {
public:
    shChartNote(const QString& message, const fw::Date& moment, qint64 rowid, qint64 type, const QImage& icon);

    qint64 type = 0;
    QString message;
    double X = 0;
    double Y = 0;
    double width = 0;
    double height = 0;
    double dayInTime = 0;
    double secondsFromMidnight = 0;
    QImage icon;
    // The sleep that a derived wake note belongs to.
    std::shared_ptr<shChartScreenEvent> parent;
    bool editable = false;

    // The display name of the note's type; empty for a type that is no note.
    QString typeName() const;

    bool IsEventImplemented(const QString& eventName) const override;

protected:
    QPainterPath Event_highlightPath() override;
    bool Event_isWithin(double x, double y) override;
    QString Event_tooltip() override;
    void Event_frameRect(Foundation::NSRect& rect) override;
};
