#pragma once
// A canvas list of equal-height cells, one value per cell, that its owner draws through
// drawCell and drawEmptyCell. Cells slide to new places and fade in timed runs: a run
// lasts animationDuration ticks (sixtieths of a second) on a 16 ms repeating fw::Timer,
// moves linearly and ends with animationsComplete, which hands back the tags the owner
// attached to it. The list checks no index: one that names no cell raises
// std::out_of_range before anything changes. Main thread only.
#include "bridge/FoundationTypes.h"
#include "fw/ui/Canvas.h"

#include <QRect>
#include <QVariant>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace fw {
class Timer;
}

class KIVSimpleList : public fw::Canvas {
    Q_OBJECT

public:
    // The rectangle of one cell in the list's coordinates, kept in floating point while
    // cells move, and its drawing transparency in percent (0 opaque, 100 invisible).
    struct cellContainer {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
        quint8 transparency = 0;
        bool operator==(const cellContainer&) const = default;
    };

    using DrawCellHandler = std::function<void(KIVSimpleList& list, fw::Graphics& g, qint64 index,
                                               cellContainer cell, const QVariant& value, double textX,
                                               double textY)>;
    using AnimationsCompleteHandler = std::function<void(KIVSimpleList& list, const QVariantList& tags, bool& relayout)>;
    using DrawEmptyCellHandler = std::function<void(KIVSimpleList& list, fw::Graphics& g, qint64 index,
                                                    cellContainer cell, double textX, double textY)>;

    static constexpr int kTickMilliseconds = 16;
    static constexpr double kTextX = 4;

    explicit KIVSimpleList(QWidget* parent);
    ~KIVSimpleList() override;

    // Event_Paint: asks the owner to draw each cell down to the graphics' height, then
    // the empty row slots below the last one. The list itself neither clips nor fills.
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    // Event_Close.
    void Close() override;

    void appendCell(const QVariant& value);
    // An index equal to the number of cells appends. The new cell sits at the top inset
    // until a layout moves it.
    void insertCell(qint64 index, const QVariant& value);
    // At once: no animation, no relayout, no repaint.
    void removeCell(qint64 index);
    void updateLayout(bool animated);
    // Starts a run over the pending records, or puts the run in progress back to its start.
    void startAnimations();
    // Shows start at once and records the fade; the owner starts the run.
    void animateCellTransparency(qint64 index, qint64 start, qint64 end);
    void invalidateCell(qint64 index);
    QVariant cellTag(qint64 index) const;
    void setCellTag(qint64 index, const QVariant& value);
    // Stops the run; its records and tags stay pending for the next one. No event.
    void cancelAnimations();

    // The index of the last cell: -1 for an empty list.
    qint64 listCount() const { return qint64(mCellDimensions.size()) - 1; }
    static cellContainer cloneContainer(const cellContainer& record) { return record; }

    // A copy of a cell's record, as drawCell receives it.
    cellContainer cellDimensions(qint64 index) const;
    bool isAnimating() const { return animaTimer != nullptr; }

    qint64 lastAddedCellIndex = 0;
    double cellHeight = 20;
    QVariantList animationTags;
    qint64 animationDuration = 0;
    Foundation::NSEdgeInsets insets;

    DrawCellHandler drawCell;
    AnimationsCompleteHandler animationsComplete;
    DrawEmptyCellHandler drawEmptyCell;

protected:
    // Every repaint the list asks for passes here (tests watch what a run touches).
    virtual void invalidateArea(const QRect& area);

private:
    // One pending animation record: a slide ('l') from one record to another, a fade
    // ('f') between two transparencies, or the area below the cells ('b', index -1).
    struct AnimationRecord {
        qint64 index = -1;
        char kind = 'l';
        cellContainer startCell;
        cellContainer endCell;
        double startValue = 0;
        double endValue = 0;
    };
    struct TimerSpan {
        qint64 startTick = 0;
        qint64 length = 0;
    };

    void updateAnimations();
    void checkCellIndex(qint64 index) const;
    cellContainer newCellRecord(double left, double top) const;
    double layoutWidth() const;

    std::vector<cellContainer> mCellDimensions;
    QVariantList mCellData;
    std::vector<AnimationRecord> animations;
    std::unique_ptr<fw::Timer> animaTimer;
    TimerSpan animaTimerSpan;
};
