#pragma once
// The top of the chart item tree: every sleep, dark wake, note and label of the history
// calendar is one of these. An operation of a base class does no work of its own but
// raises an event; a class handles it by overriding the matching Event_ method, and an
// unhandled event gives the default (empty text, false, no path, a zero rectangle).
#include "bridge/FoundationTypes.h"
#include "fw/Date.h"

#include <QPainterPath>
#include <QString>
#include <memory>
#include <optional>

class nocturoDatabase;

class shchartItem {
public:
    virtual ~shchartItem() = default;

    // Interaction bits: 1 made by a constructor, 2 pointer over it, 4 pressed, 8 selected.
    qint64 status = 0;
    QString Title;

    QString tooltip() { return Event_tooltip(); }

    // Whether this class (or one it derives from) handles the named event.
    virtual bool IsEventImplemented(const QString& eventName) const;

protected:
    virtual QString Event_tooltip() { return {}; }
};

class shChartTimedItem : public shchartItem {
public:
    std::optional<fw::Date> startDate;
    qint64 rowid = 0;
    QString overview;

    bool isWithIn(double x, double y) { return Event_isWithin(x, y); }
    // Loads the item's details once; a handler that throws leaves the item unloaded so
    // that the next call tries again.
    void collectInformation(nocturoDatabase& database);
    QPainterPath highlightPath() { return Event_highlightPath(); }
    Foundation::NSRect frameRect();

    bool hasCollectedData() const { return collectedData; }
    bool IsEventImplemented(const QString& eventName) const override;

protected:
    virtual bool Event_isWithin(double /*x*/, double /*y*/) { return false; }
    virtual QPainterPath Event_highlightPath() { return {}; }
    virtual void Event_frameRect(Foundation::NSRect& /*rect*/) {}
    // Classes that load details override this and handlesCollectInformation.
    virtual void Event_collectInformation(nocturoDatabase& /*database*/) {}
    virtual bool handlesCollectInformation() const { return false; }

private:
    bool collectedData = false;
};

class shChartStaticItem : public shchartItem {
public:
    double x = 0;
    double y = 0;
};

using shchartItemRef = std::shared_ptr<shchartItem>;
