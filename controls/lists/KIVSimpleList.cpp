/*
 * Keeps cell rectangles and cell values in two containers that share one index, and stacks cells
 * top-down from the top inset, cellHeight apart. Paint hands each cell to drawCell, then fills the
 * space below with drawEmptyCell slots. updateLayout either snaps every cell into place and
 * repaints, or queues slide records plus one record for the area below the cells and starts the
 * timer; animateCellTransparency queues fades the same way. Each timer tick calls
 * updateAnimations, which mixes start and end values by the fraction of the run that has elapsed.
 * On the last tick it clears the records and passes animationTags to animationsComplete, which can
 * ask for another animated layout.
 */
#include "controls/lists/KIVSimpleList.h"

#include "fw/Scheduler.h"
#include "fw/Timer.h"

#include <stdexcept>
#include <string>

namespace {

// Whole points are taken by dropping the fraction, as the framework stores a Double
// into an Integer.
int simpleListWhole(double value)
{
    // Truncates toward zero: 2.7 becomes 2 and -1.5 becomes -1.
    return int(value);
}

quint8 simpleListLowByte(qint64 value)
{
    // Keeps the low eight bits only: 300 becomes 44 and -1 becomes 255.
    return quint8(value & 0xff);
}

QRect simpleListCellArea(const KIVSimpleList::cellContainer& cell)
{
    // Grows the cell by one point on the left, top and right, and by two points below. A cell at
    // (4, 20, 100, 20) gives QRect(3, 19, 102, 23).
    return QRect(simpleListWhole(cell.left - 1), simpleListWhole(cell.top - 1), simpleListWhole(cell.width + 2),
                 simpleListWhole(cell.height + 3));
}

}

KIVSimpleList::KIVSimpleList(QWidget* parent) : fw::Canvas(parent) {}

KIVSimpleList::~KIVSimpleList() = default;

void KIVSimpleList::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    g.setTextFont(QStringLiteral("System"));
    g.setTextSize(0);
    // Centres the text's baseline in a row. With ascent 12, text height 16 and cellHeight 20, the
    // baseline is 12 + 2 = 14.
    const double textY = g.FontAscent() + (cellHeight - g.TextHeight()) / 2;

    for (std::size_t i = 0; i < mCellDimensions.size(); ++i) {
        // A copy, so the handler cannot change the stored record.
        const cellContainer cell = mCellDimensions[i];
        // Stops at the first cell whose top is below the graphics' height, which assumes cells are
        // in top-down order.
        if (cell.top > g.Height())
            break;
        // Each handler call is wrapped in a save and restore, so one cell's drawing settings do
        // not carry into the next.
        g.SaveState();
        if (drawCell)
            drawCell(*this, g, qint64(i), cell, mCellData[qsizetype(i)], kTextX, textY);
        g.RestoreState();
    }

    // Rows of no height would never reach the bottom.
    if (cellHeight <= 0)
        return;
    // Empty slots start at the last cell's bottom, or at the top inset when there are no cells. A
    // last cell with top 40 and height 20 gives y = 60.
    double y = mCellDimensions.empty() ? insets.top : mCellDimensions.back().top + mCellDimensions.back().height;
    // Slot indices carry on from the cell count: with three cells, the first slot is index 3.
    qint64 index = qint64(mCellDimensions.size());
    const double slotWidth = width() - insets.left - insets.right;
    // With height 100, y 60 and cellHeight 20, slots are drawn at 60 and 80 with indices 3 and 4.
    while (y < g.Height()) {
        g.SaveState();
        if (drawEmptyCell)
            drawEmptyCell(*this, g, index, cellContainer{insets.left, y, slotWidth, cellHeight, 0}, kTextX, textY);
        g.RestoreState();
        ++index;
        y += cellHeight;
    }
}

void KIVSimpleList::Close()
{
    // Stops the timer first, so no tick reaches updateAnimations on a closed canvas.
    cancelAnimations();
    fw::Canvas::Close();
}

KIVSimpleList::cellContainer KIVSimpleList::newCellRecord(double left, double top) const
{
    // Fills the width between the insets, is cellHeight tall and is fully opaque.
    return cellContainer{left, top, width() - (insets.left + insets.right), cellHeight, 0};
}

void KIVSimpleList::appendCell(const QVariant& value)
{
    cellContainer record = newCellRecord(insets.left, insets.top);
    // Each later cell keeps the last cell's left and sits one cellHeight below that cell's top;
    // the last cell's own height is not used.
    if (!mCellDimensions.empty()) {
        record.left = mCellDimensions.back().left;
        record.top = mCellDimensions.back().top + cellHeight;
    }
    mCellData.append(value);
    mCellDimensions.push_back(record);
    // Set after the push, so it is the new cell's index: appending to three cells gives 3.
    lastAddedCellIndex = listCount();
}

void KIVSimpleList::insertCell(qint64 index, const QVariant& value)
{
    // Any index from 0 up to and including the cell count is accepted. A bad one throws before
    // either container changes.
    if (index < 0 || index > qint64(mCellDimensions.size()))
        throw std::out_of_range("KIVSimpleList.insertCell: no place " + std::to_string(index));
    mCellData.insert(qsizetype(index), value);
    // Both containers get the new entry at the same index, so their indices stay in step.
    mCellDimensions.insert(mCellDimensions.begin() + index, newCellRecord(insets.left, insets.top));
    lastAddedCellIndex = index;
}

void KIVSimpleList::removeCell(qint64 index)
{
    checkCellIndex(index);
    mCellData.removeAt(qsizetype(index));
    mCellDimensions.erase(mCellDimensions.begin() + index);
}

double KIVSimpleList::layoutWidth() const
{
    // Whole points only: width 200.5 with insets of 4 and 4 gives 192.
    return simpleListWhole(width() - insets.left - insets.right);
}

void KIVSimpleList::updateLayout(bool animated)
{
    const double cellWidth = layoutWidth();
    double y = insets.top;
    // The snap path places every cell, including cells that were already correct, and repaints the
    // whole canvas.
    if (!animated) {
        for (cellContainer& cell : mCellDimensions) {
            cell.left = insets.left;
            cell.top = y;
            cell.width = cellWidth;
            cell.height = cellHeight;
            y += cellHeight;
        }
        invalidateArea(rect());
        return;
    }

    for (std::size_t i = 0; i < mCellDimensions.size(); ++i) {
        const cellContainer& cell = mCellDimensions[i];
        const cellContainer target{insets.left, y, cellWidth, cellHeight, 0};
        // Only cells that differ from their target get a slide record. Transparency is not
        // compared, so a pending fade does not force a slide.
        if (cell.left != target.left || cell.top != target.top || cell.width != target.width
            || cell.height != target.height)
            animations.push_back({qint64(i), 'l', cell, target, 0, 0});
        y += cellHeight;
    }
    // Covers the area below the last target row. With top inset 0 and three rows of 20, y is 60,
    // and a list 100 tall repaints 60 to 100 on each tick.
    if (height() > y)
        animations.push_back({-1, 'b', {}, {}, y, y});
    // Fade records already queued by animateCellTransparency start in the same run.
    if (!animations.empty())
        startAnimations();
}

void KIVSimpleList::startAnimations()
{
    // The timer is created once per run; cancelAnimations destroys it, and isAnimating reports
    // whether it exists.
    if (!animaTimer) {
        animaTimer = std::make_unique<fw::Timer>();
        animaTimer->setActionHandler([this](fw::Timer&) { updateAnimations(); });
    }
    // The run restarts at the current tick. Records keep their start values, so cells already
    // moving jump back to where they started.
    animaTimerSpan = {fw::Ticks(), animationDuration};
    animaTimer->setPeriod(kTickMilliseconds);
    animaTimer->setRunMode(fw::Timer::RunModes::Multiple);
}

void KIVSimpleList::animateCellTransparency(qint64 index, qint64 start, qint64 end)
{
    checkCellIndex(index);
    // Stores only the low byte of start, so 256 is stored as 0.
    cellContainer& cell = mCellDimensions[std::size_t(index)];
    cell.transparency = simpleListLowByte(start);
    invalidateArea(QRect(simpleListWhole(cell.left), simpleListWhole(cell.top), simpleListWhole(cell.width),
                         simpleListWhole(cell.height)));
    // Stored as doubles so updateAnimations can interpolate; the fade itself starts no timer.
    animations.push_back({index, 'f', {}, {}, double(start), double(end)});
}

void KIVSimpleList::invalidateCell(qint64 index)
{
    checkCellIndex(index);
    invalidateArea(simpleListCellArea(mCellDimensions[std::size_t(index)]));
}

QVariant KIVSimpleList::cellTag(qint64 index) const
{
    checkCellIndex(index);
    return mCellData[qsizetype(index)];
}

void KIVSimpleList::setCellTag(qint64 index, const QVariant& value)
{
    checkCellIndex(index);
    // The value is replaced first, then the cell's grown area is repainted.
    mCellData[qsizetype(index)] = value;
    invalidateCell(index);
}

void KIVSimpleList::cancelAnimations()
{
    if (!animaTimer)
        return;
    // The handler is cleared before the timer is turned off and released; pending records and tags
    // stay in place.
    animaTimer->setActionHandler({});
    animaTimer->setRunMode(fw::Timer::RunModes::Off);
    animaTimer.reset();
}

KIVSimpleList::cellContainer KIVSimpleList::cellDimensions(qint64 index) const
{
    checkCellIndex(index);
    return mCellDimensions[std::size_t(index)];
}

void KIVSimpleList::invalidateArea(const QRect& area)
{
    update(area);
}

void KIVSimpleList::checkCellIndex(qint64 index) const
{
    if (index < 0 || index >= qint64(mCellDimensions.size()))
        throw std::out_of_range("KIVSimpleList: no cell " + std::to_string(index));
}

void KIVSimpleList::updateAnimations()
{
    // A run of no length is over at its first tick.
    double p = animaTimerSpan.length > 0
                   ? double(fw::Ticks() - animaTimerSpan.startTick) / double(animaTimerSpan.length)
                   : 1.0;
    // With the run starting at tick 1000, length 30 and now 1015, p is 0.5. From tick 1030 on, p
    // reaches 1 and this is the last tick.
    const bool lastTick = p >= 1;
    if (lastTick) {
        cancelAnimations();
        // Clamped so a late tick does not overshoot past the end values.
        p = 1;
    }
    const double q = 1 - p;

    for (const AnimationRecord& record : animations) {
        // A record keeps its index when cells are inserted or removed, so it may name a
        // cell no longer there: it is skipped, and the run still completes.
        const bool namesCell = record.index >= 0 && record.index < qint64(mCellDimensions.size());
        switch (record.kind) {
        case 'l':
            if (!namesCell)
                continue;
            {
                cellContainer& cell = mCellDimensions[std::size_t(record.index)];
                // The old area is repainted before the move; the repaint after the switch covers
                // the new area.
                invalidateArea(simpleListCellArea(cell));
                // Only left and top slide; width and height keep their current values. From top 40
                // to top 20 at p 0.25: 20 × 0.25 + 40 × 0.75 = 35.
                cell.left = record.endCell.left * p + record.startCell.left * q;
                cell.top = record.endCell.top * p + record.startCell.top * q;
            }
            break;
        case 'f':
            if (!namesCell)
                continue;
            // A fade from 0 to 100 at p 0.5 gives 50, then only its low byte is stored.
            mCellDimensions[std::size_t(record.index)].transparency =
                simpleListLowByte(qint64(record.endValue * p + record.startValue * q));
            break;
        case 'b': {
            // Repaints from the row where the cells end down to the canvas bottom.
            const int y = simpleListWhole(record.startValue);
            invalidateArea(QRect(0, y, width(), height() - y));
            break;
        }
        }
        if (namesCell)
            invalidateArea(simpleListCellArea(mCellDimensions[std::size_t(record.index)]));
    }

    if (!lastTick)
        return;
    // Records are dropped only when a run completes, not when it is cancelled.
    animations.clear();
    // The tags are copied and cleared before the handler runs, so tags it attaches for a new run
    // survive.
    const QVariantList tags = animationTags;
    animationTags.clear();
    bool relayout = false;
    if (animationsComplete)
        animationsComplete(*this, tags, relayout);
    // The relayout animates, and starts a new run only if some cell differs from its target or
    // space is left below the cells.
    if (relayout)
        updateLayout(true);
}
