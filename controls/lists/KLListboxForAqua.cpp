/*
 * A tree-widget list box that draws each row's background as a rounded box, sends every cell
 * through its own paint events so owners can draw them, and keeps controls placed inside rows.
 * Each row's tag, control, alignment and picture are packed into a four-slot list stored in the
 * framework's row tag. Open connects native callbacks and scroller notifications, and builds the
 * colours, background box and border; Close undoes this. Painting runs from the delegate and
 * paintEvent into paintCell. That raises Event_CellBackgroundPaint, which refreshes colours on
 * demand, fills the row's box, moves row controls and detects scrolling, and then
 * Event_CellTextPaint. Overlay scroll bars are shown on changes and faded after a delay timer, and
 * lost focus is checked again after a short delay.
 */
#include "controls/lists/KLListboxForAqua.h"

#include "bridge/AppKit.h"
#include "bridge/AppKitFunctions.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsCollections.h"
#include "controls/animation/KLAnimationContext.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/integration/HostListBoxHacker.h"
#include "fw/Timer.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/Scroller.h"
#include "fw/ui/Window.h"
#include "kit/KIVSystem.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>
#include <cmath>

// Lets a guarded widget pointer live inside a QVariant, which is how the row options hold a row's
// control.
Q_DECLARE_METATYPE(QPointer<QWidget>)

namespace {

namespace geometry = KLListboxForAquaGeometry;

// The row data's places in the framework's row tag.
enum RowOption { rowOptionTag = 0, rowOptionControl = 1, rowOptionAlignment = 2, rowOptionPicture = 3 };
// rowOptions hands back a list of this many null values whenever the stored tag is not such a
// list.
constexpr int kRowOptionCount = 4;
// The item data role that holds a per-cell text offset, which overrides the column's offset.
constexpr int kCellAlignmentOffsetRole = Qt::UserRole + 1;
// The system's default animation duration, which the scroll bars' fade keeps.
constexpr double kScrollerFadeSeconds = 0.25;

bool listboxAtLeastMonterey()
{
    return KIV::operatingSystemIsAtLeastVersion(12, 0, 0);
}

// A null object, or one that is not a colour, gives an invalid QColor.
QColor listboxColorOf(const ns::Object* object)
{
    const auto* color = ns::cast<ns::Color>(object);
    return color ? color->rgb() : QColor();
}

// Uses the override colour when set, then the system separatorColor, and finally black at alpha
// 26.
QColor listboxSeparatorColor()
{
    if (AppKit::NSColor_seperatorColorToUse)
        return AppKit::NSColor_seperatorColorToUse->rgb();
    const ns::Ref<ns::Color> separator = ns::Color::system(QStringLiteral("separatorColor"));
    return separator ? separator->rgb() : QColor(0, 0, 0, 26);
}

// Gives null once the widget is destroyed, because the QPointer clears itself, and also when the
// widget is not an fw::Control.
fw::Control* listboxControlIn(const QVariant& element)
{
    const auto widget = element.value<QPointer<QWidget>>();
    return widget ? dynamic_cast<fw::Control*>(widget.data()) : nullptr;
}

// Paints the list's cells: every cell goes through the list, which raises the owner's
// paint events; rows are as high as the list's RowHeight.
class KLListboxForAquaCellDelegate final : public QStyledItemDelegate {
public:
    explicit KLListboxForAquaCellDelegate(KLListboxForAqua& list) : QStyledItemDelegate(&list), list_(list) {}

    // Top-level rows go through the list's paintCell, text included; child rows use the default
    // drawing.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows below a row of an expandable list are the framework's own.
        if (index.parent().isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        list_.paintCell(*painter, option.rect, index.row(), index.column(), true);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is changed; every row becomes RowHeight tall, and the width comes from
        // the default hint.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(list_.RowHeight());
        return size;
    }

private:
    KLListboxForAqua& list_;
};

}

// The rounded border of the list, drawn over its rows as the view's layer border is.
class KLListboxForAqua::BorderLayer final : public QWidget {
public:
    explicit BorderLayer(QWidget* list) : QWidget(list)
    {
        // Clicks pass through to the rows underneath, and the layer never takes focus.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    void setBorder(double radius, double width)
    {
        radius_ = radius;
        width_ = width;
        // A width of 0 hides the layer.
        setVisible(width_ > 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(listboxSeparatorColor(), width_));
        // The pen straddles the path, so insetting by half the width keeps the stroke inside the
        // widget: width 2 insets 1 on each side.
        const double half = width_ / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius_, radius_);
    }

private:
    double radius_ = 0.0;
    double width_ = 0.0;
};

KLListboxForAqua::KLListboxForAqua(QWidget* parent, int columnCount) : fw::ListBox(parent, columnCount)
{
    // The delegate's parent is the list. ScrollPerItem makes the vertical bar's value a row
    // number, which scrollPosition and slot arithmetic rely on. Tracking lets mouseMoveEvent run
    // with no button held.
    setItemDelegate(new KLListboxForAquaCellDelegate(*this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    viewport()->setMouseTracking(true);
    // The first visible row's cell raises the scroll check, so a scroll repaints it all.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // Only top-level items have a row index; children give -1 and are ignored.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        const int row = indexOfTopLevelItem(item);
        if (row >= 0)
            ExpandRow(row);
    });
    // Hidden until setBorderStyle sets a width after Open.
    borderLayer_ = new BorderLayer(this);
    borderLayer_->hide();
}

KLListboxForAqua::~KLListboxForAqua()
{
    // Pending focus re-checks hold a raw this and would otherwise run after destruction.
    for (fw::Scheduler::Id id : focusRechecks_)
        fw::CancelCallLater(id);
}

// ---- Set-up and tear-down

void KLListboxForAqua::registerNativeCallbacks()
{
    HostListBoxCallbacks callbacks;
    QPointer<KLListboxForAqua> self(this);
    // Each callback holds a QPointer, so a native callback that arrives after the list is gone
    // does nothing.
    callbacks.drawFocusRingMask = [self](QPainter& mask) { return self && self->viewDrawFocusRing(mask); };
    callbacks.viewDidChangeEffectiveAppearance = [self] {
        if (self)
            self->viewAppearanceChanged();
    };
    callbacks.viewDidHide = [self] {
        if (self)
            self->viewDidHide();
    };
    callbacks.frameChanged = [self] {
        if (self)
            self->backgroundEnsureIsCorrect();
    };
    callbacks.viewDidUnhide = [self] {
        if (self)
            self->viewDidUnhide();
    };
    HostListBoxHacker::registerListbox(this, std::move(callbacks));
}

void KLListboxForAqua::registerScrollers()
{
    // The hook is installed once for all lists. Each bar that is an fw::Scroller is then mapped to
    // this list, and addedScrollerHandler tells Close to remove the mapping.
    if (!NSScroller::hacked())
        NSScroller::hack();
    for (QWidget* scroller : scrollerViews()) {
        NSScroller::notificationMapAdd(static_cast<fw::Scroller*>(scroller), this);
        addedScrollerHandler = true;
    }
}

void KLListboxForAqua::Open()
{
    registerNativeCallbacks();
    registerScrollers();
    // Scroll bar style comes before scrollbarsHide, because hiding acts only when bars overlay
    // content.
    setScrollbarStyle(mScrollbarStyle);
    scrollbarsHide();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Colours are marked stale, so the first cell painted runs mColorsUpdate.
    mColorNeedsAnUpdate = true;
    background_ = std::make_unique<Box>();
    // A placeholder frame: backgroundEnsureIsCorrect at the end sizes it to the list, and rebuilds
    // the row boxes when the height differs from 10.
    background_->frame = QRectF(0, 0, 10, 10);
    if (mBackgroundStyle != backgroundStyleValues::none)
        background_->fill = mbackgroundNSColor;
    mEffectiveRowStyle = geometry::effectiveRowStyle(mrowStyle, KIV::operatingSystemisAtLeastBigSur);
    mSelectionNSColor = listboxColorOf(AppKit::NSColor_selectedContentBackgroundColor().get());
    // Set before setBorderStyle, which only stores the style while the list is not open.
    opened_ = true;
    setBorderStyle(mborderStyle);
    klNotificationCenter::listen(this, {QString::fromLatin1(kConcealerChangedMessage)});
    // The first column's text offset depends on the effective row style and on whether rows can
    // expand.
    setColumnAlignmentOffsetAt(0, geometry::initialColumnOffset(mEffectiveRowStyle, allowExpandableRows()));
    fw::ListBox::Open();
    backgroundEnsureIsCorrect();
}

void KLListboxForAqua::Close()
{
    HostListBoxHacker::unregisterListbox(this);
    if (addedScrollerHandler)
        NSScroller::notificationMapRemove(this);
    stopDelayedAnimator();
    // Cancelled so no focus re-check runs on a closed list.
    for (fw::Scheduler::Id id : focusRechecks_)
        fw::CancelCallLater(id);
    focusRechecks_.clear();
    mbackgroundNSColor = QColor();
    mSelectionNSColor = QColor();
    // With the alternate colours cleared, alternate rows fill with nothing until mColorsUpdate
    // runs again.
    mColorAltRow.clear();
    klNotificationCenter::stopListening(this);
    opened_ = false;
}

// ---- Pointer and focus

bool KLListboxForAqua::event(QEvent* event)
{
    // The base class handles the event first; the hooks then run, and the base's result is
    // returned.
    const bool handled = fw::ListBox::event(event);
    switch (event->type()) {
    case QEvent::Enter:
        MouseEnter();
        break;
    case QEvent::Leave:
        MouseExit();
        break;
    // emphasizedSelection depends on the window being active, so selection fills are repainted.
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        viewport()->update();
        break;
    default:
        break;
    }
    return handled;
}

void KLListboxForAqua::MouseEnter()
{
    // Entering cancels any pending fade of the scroll bars.
    stopDelayedAnimator();
    if (mouseEnterHandler)
        mouseEnterHandler();
}

void KLListboxForAqua::MouseExit()
{
    // Starts the delayed fade; nothing happens when bars do not overlay content.
    scrollbarsHide();
    if (mouseExitHandler)
        mouseExitHandler();
    // Reports leaving the last hovered row and resets it, so the next move reports an entry again.
    if (mlastMouseRow != -1) {
        if (mouseExitedRowHandler)
            mouseExitedRowHandler(mlastMouseRow);
        mlastMouseRow = -1;
    }
}

void KLListboxForAqua::mouseMoveEvent(QMouseEvent* event)
{
    fw::ListBox::mouseMoveEvent(event);
    // Converted to list coordinates by adding the viewport offset; RowFromXY subtracts it again.
    const QPoint at = event->position().toPoint() + viewport()->pos();
    if (mouseMoveHandler)
        mouseMoveHandler(at.x(), at.y());
    // -1 over blank space or child rows. Moving from row 2 to blank space reports exit(2) and then
    // entry(-1).
    const int row = RowFromXY(at.x(), at.y());
    if (row == mlastMouseRow)
        return;
    if (mlastMouseRow >= 0 && mouseExitedRowHandler)
        mouseExitedRowHandler(mlastMouseRow);
    mlastMouseRow = row;
    if (mouseEnteredRowHandler)
        mouseEnteredRowHandler(row);
}

void KLListboxForAqua::focusInEvent(QFocusEvent* event)
{
    fw::ListBox::focusInEvent(event);
    GotFocus();
}

void KLListboxForAqua::focusOutEvent(QFocusEvent* event)
{
    fw::ListBox::focusOutEvent(event);
    LostFocus();
}

void KLListboxForAqua::GotFocus()
{
    mhasFocus = true;
    backgroundUpdateSelection();
    if (gotFocusHandler)
        gotFocusHandler();
}

void KLListboxForAqua::LostFocus()
{
    scheduleHandleLostFocus();
    if (lostFocusHandler)
        lostFocusHandler();
}

void KLListboxForAqua::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The current cell is read before the editor closes, and that cell is reported as the one that
    // lost focus.
    const QModelIndex index = currentIndex();
    fw::ListBox::closeEditor(editor, hint);
    CellLostFocus(index.row(), index.column());
}

void KLListboxForAqua::CellLostFocus(int row, int column)
{
    if (cellLostFocusHandler)
        cellLostFocusHandler(row, column);
    scheduleHandleLostFocus();
}

void KLListboxForAqua::scheduleHandleLostFocus()
{
    // Focus moves in steps (the window first, then a view); the list looks again once
    // they have settled.
    auto id = std::make_shared<fw::Scheduler::Id>(0);
    *id = fw::CallLater(kFocusRecheckMilliseconds, this, [this, id] {
        std::erase(focusRechecks_, *id);
        handleLostFocus();
    });
    // Tracked so Close and the destructor can cancel it.
    focusRechecks_.push_back(*id);
}

void KLListboxForAqua::handleLostFocus()
{
    // With no focus widget the list is unfocused, as it is when another widget has focus. The list
    // or one of its children counts as focused. The bare window gives focus back to the list and
    // changes nothing.
    QWidget* firstResponder = window()->focusWidget();
    bool focused = true;
    if (!firstResponder) {
        focused = false;
    } else if (firstResponder == this || isAncestorOf(firstResponder)) {
        focused = true;
    } else if (firstResponder == window()) {
        setFocus();
        return;
    } else {
        focused = false;
    }
    // Selection is repainted only when the focus state actually changes.
    if (focused != mhasFocus) {
        mhasFocus = focused;
        backgroundUpdateSelection();
    }
}

void KLListboxForAqua::ExpandRow(int row)
{
    if (expandRowHandler)
        expandRowHandler(row);
    // Walks backward so erasing does not skip entries. Every row control is hidden and forgotten;
    // the next paint of a control's row shows it again.
    for (auto n = visibleControls.size(); n-- > 0;) {
        if (QWidget* control = visibleControls[n].first)
            control->setVisible(false);
        visibleControls.erase(visibleControls.begin() + std::ptrdiff_t(n));
    }
}

// ---- Properties

void KLListboxForAqua::redraw()
{
    viewport()->update();
    update();
}

void KLListboxForAqua::setBackgroundStyle(backgroundStyleValues value)
{
    // Alternating uses the first alternate colour, solid uses the background colour, and none
    // leaves an invalid fill, which paintEvent skips.
    mBackgroundStyle = value;
    mColorNeedsAnUpdate = true;
    if (background_) {
        if (value == backgroundStyleValues::alternating)
            background_->fill = alternatingColor(0);
        else if (value == backgroundStyleValues::solid)
            background_->fill = mbackgroundNSColor;
        else
            background_->fill = QColor();
    }
    if (styleChangedHandler)
        styleChangedHandler();
    backgroundRebuild();
    redraw();
    scrollbarsFlash();
}

void KLListboxForAqua::setBackgroundColor(const QVariant& value)
{
    mbackgroundColor = value;
    // A value that is not a colour falls back to the first alternate colour.
    mbackgroundNSColor = value.typeId() == QMetaType::QColor ? value.value<QColor>() : alternatingColor(0);
    if (background_ && mBackgroundStyle == backgroundStyleValues::solid)
        background_->fill = mbackgroundNSColor;
    redraw();
}

void KLListboxForAqua::setRowStyle(rowStyleValues value)
{
    mrowStyle = value;
    mEffectiveRowStyle = geometry::effectiveRowStyle(value, KIV::operatingSystemisAtLeastBigSur);
    // Rows expand when the effective style is inset or the owner allowed it.
    const bool expandable = mEffectiveRowStyle == rowStyleValues::inset || mAllowExpandableRowsUsersSetting;
    setRootIsDecorated(expandable);
    setItemsExpandable(expandable);
    backgroundRebuild();
    redraw();
}

void KLListboxForAqua::setSelectionColor(const QVariant& value)
{
    mselectionColor = value;
    mSelectionNSColor = value.typeId() == QMetaType::QColor
                            ? value.value<QColor>()
                            : listboxColorOf(AppKit::NSColor_selectedContentBackgroundColor().get());
    redraw();
}

void KLListboxForAqua::setAllowExpandableRows(bool value)
{
    mAllowExpandableRowsUsersSetting = value;
    // Re-applies the row style so expandability is worked out again.
    setRowStyle(mrowStyle);
}

void KLListboxForAqua::setBorderStyle(borderStyleValues value)
{
    mborderStyle = value;
    // Before Open the style is only stored; Open applies it.
    if (!opened_)
        return;
    const geometry::BorderLook look = geometry::borderLook(value, listboxAtLeastMonterey());
    // An absent frameworkBorder leaves the frame as it is; true gives a sunken styled panel, false
    // gives no frame.
    if (look.frameworkBorder)
        setFrameStyle(*look.frameworkBorder ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    // Covers the whole list and is raised above the rows and row controls.
    borderLayer_->setGeometry(rect());
    borderLayer_->setBorder(look.cornerRadius, look.borderWidth);
    borderLayer_->raise();
    // The list background uses the same corner radius as the border.
    if (background_)
        background_->cornerRadius = look.cornerRadius;
    redraw();
}

void KLListboxForAqua::setHasHeader(bool value)
{
    fw::ListBox::setHasHeader(value);
    backgroundRebuild();
}

void KLListboxForAqua::setWallpaperTinting(wallpaperTintingValues value)
{
    mColorSupportWallpaperTinting = value;
    mColorNeedsAnUpdate = true;
    redraw();
}

int KLListboxForAqua::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void KLListboxForAqua::setScrollPosition(int row)
{
    verticalScrollBar()->setValue(row);
    scrollbarsFlash();
}

void KLListboxForAqua::setRowHeight(int points)
{
    // Kept at least 1, so 0 becomes 1. doItemsLayout asks the delegate for sizes again, which
    // returns this height.
    rowHeight_ = std::max(1, points);
    doItemsLayout();
    backgroundRebuild();
}

int KLListboxForAqua::HeaderHeight() const
{
    if (!HasHeader())
        return 0;
    // Uses the header's live height when it is shown, and its size hint otherwise.
    return header()->height() > 0 && header()->isVisible() ? header()->height() : header()->sizeHint().height();
}

int KLListboxForAqua::ColumnAlignmentOffsetAt(int column) const
{
    // Only column 0 stores an offset; other columns give 0.
    return column == 0 ? columnZeroOffset_ : 0;
}

void KLListboxForAqua::setColumnAlignmentOffsetAt(int column, int offset)
{
    if (column == 0)
        columnZeroOffset_ = offset;
    viewport()->update();
}

int KLListboxForAqua::CellAlignmentOffsetAt(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    const QVariant offset = item ? item->data(column, kCellAlignmentOffsetRole) : QVariant();
    // A per-cell offset wins; a cell without one, or a row with no item, uses the column's offset.
    return offset.isValid() ? offset.toInt() : ColumnAlignmentOffsetAt(column);
}

void KLListboxForAqua::setCellAlignmentOffsetAt(int row, int column, int offset)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(column, kCellAlignmentOffsetRole, offset);
}

int KLListboxForAqua::RowFromXY(int x, int y) const
{
    // x and y are in list coordinates. Child rows give -1, like blank space.
    const QModelIndex index = indexAt(QPoint(x, y) - viewport()->pos());
    if (!index.isValid())
        return -1;
    return index.parent().isValid() ? -1 : index.row();
}

// ---- Painting and the native background

void KLListboxForAqua::resizeEvent(QResizeEvent* event)
{
    fw::ListBox::resizeEvent(event);
    borderLayer_->setGeometry(rect());
}

QColor KLListboxForAqua::alternatingColor(int index) const
{
    // No colour list, or an index past its end, gives an invalid colour.
    const ns::Ref<ns::Array> colors = AppKit::NSColor_alternatingContentBackgroundColors();
    if (!colors || index >= int(colors->count()))
        return {};
    return listboxColorOf(colors->objectAtIndex(index));
}

bool KLListboxForAqua::emphasizedSelection() const
{
    return isActiveWindow() && isEnabled() && mhasFocus;
}

void KLListboxForAqua::mColorsUpdate()
{
    // Records whether rows use the fixed colours, from the tinting setting and the concealer
    // state.
    mColorsFixedCopies = geometry::usesFixedRowColors(mColorSupportWallpaperTinting, mColorsWallpaperConcealerisBlocking);
    // This desktop tints nothing, so the live colours and the fixed copies agree; the
    // copies are taken at this moment and kept until the next update.
    mColorAltRow = {alternatingColor(0), alternatingColor(1)};
    mbackgroundNSColor = mColorAltRow[0];
    // With no background style the fixed row colour is invalid, so nothing is filled.
    mColorFixedRow = mBackgroundStyle == backgroundStyleValues::none ? QColor() : mbackgroundNSColor;
    if (background_)
        background_->fill = mColorFixedRow;
}

QRectF KLListboxForAqua::rowBackgroundFrame(int slot) const
{
    // A slot outside the box list gives an empty rectangle.
    return slot >= 0 && slot < rowBackgroundCount() ? rowBackground[std::size_t(slot)].frame : QRectF();
}

QColor KLListboxForAqua::rowBackgroundFill(int slot) const
{
    return slot >= 0 && slot < rowBackgroundCount() ? rowBackground[std::size_t(slot)].fill : QColor();
}

void KLListboxForAqua::backgroundRebuild()
{
    if (!background_)
        return;
    geometry::RowBoxInput input;
    // Box heights are measured against the background frame, which backgroundEnsureIsCorrect keeps
    // at the list's size.
    input.boxHeight = background_->frame.height();
    input.rowHeight = rowHeight_;
    input.listWidth = Width();
    input.inset = mEffectiveRowStyle == rowStyleValues::inset;
    input.overlaysContent = mOverlaysContent;
    input.hasBorder = hasBorder();
    input.hasHeader = HasHeader();
    input.headerHeight = HeaderHeight();
    const geometry::RowBoxLayout layout = geometry::rowBoxes(input);
    const QColor first = mBackgroundStyle == backgroundStyleValues::none ? QColor() : alternatingColor(0);
    // Resized only when the number of boxes changes. New boxes start with the first alternate
    // colour; existing boxes keep their fills.
    if (layout.frames.size() != rowBackground.size()) {
        const std::size_t kept = rowBackground.size();
        rowBackground.resize(layout.frames.size());
        for (std::size_t i = kept; i < rowBackground.size(); ++i)
            rowBackground[i].fill = first;
    }
    // The layout's frames are unflipped; the list draws top-down.
    for (std::size_t i = 0; i < rowBackground.size(); ++i) {
        const QRectF& unflipped = layout.frames[i];
        // Flips y: in a box 200 tall, a frame at y 0 with height 20 moves to y 180.
        rowBackground[i].frame = QRectF(unflipped.x(), input.boxHeight - unflipped.y() - unflipped.height(),
                                        unflipped.width(), unflipped.height());
        rowBackground[i].cornerRadius = layout.cornerRadius;
    }
    viewport()->update();
}

void KLListboxForAqua::backgroundEnsureIsCorrect()
{
    if (!background_)
        return;
    // Hidden when the list is hidden or has no background style.
    const bool hide = isHidden() || mBackgroundStyle == backgroundStyleValues::none;
    background_->hidden = hide;
    // The frame always follows the list's size, but the row boxes are rebuilt only when the height
    // changes.
    const bool heightChanged = background_->frame.height() != height();
    background_->frame = QRectF(0, 0, width(), height());
    if (heightChanged)
        backgroundRebuild();
}

void KLListboxForAqua::viewFrameChanged()
{
    if (background_)
        backgroundEnsureIsCorrect();
}

void KLListboxForAqua::backgroundUpdateSelection()
{
    // Repaints the cells of every selected row, since their fill depends on focus.
    for (int row = 0; row < RowCount(); ++row) {
        if (!RowSelectedAt(row))
            continue;
        for (int column = 0; column < ColumnCount(); ++column)
            viewport()->update(visualRect(model()->index(row, column)));
    }
    // The row boxes reach past the cells in the inset style.
    viewport()->update();
}

bool KLListboxForAqua::viewDrawFocusRing(QPainter& mask)
{
    // Returns false, leaving the mask untouched, when the border style and system version call for
    // no rounded ring.
    if (!geometry::roundedFocusRing(mborderStyle, listboxAtLeastMonterey()))
        return false;
    QPainterPath path;
    // Masks the whole viewport as a rectangle rounded with radius 8.
    path.addRoundedRect(QRectF(viewport()->rect()), 8.0, 8.0);
    mask.fillPath(path, Qt::black);
    return true;
}

void KLListboxForAqua::viewAppearanceChanged()
{
    // Colours are refreshed first, then the border is re-applied with the new look.
    mColorsUpdate();
    setBorderStyle(mborderStyle);
}

void KLListboxForAqua::viewDidHide()
{
    if (background_)
        background_->hidden = true;
}

void KLListboxForAqua::backgroundHide()
{
    viewDidHide();
}

void KLListboxForAqua::viewDidUnhide()
{
    if (background_)
        background_->hidden = false;
}

void KLListboxForAqua::notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2)
{
    if (name != QLatin1String(kConcealerChangedMessage))
        return;
    const QObject* window = value2.value<QObject*>();
    // Compared with TrueWindow when there is one, and with the Qt window otherwise.
    const QObject* ours = TrueWindow() ? static_cast<const QObject*>(TrueWindow()) : this->window();
    if (!window || window != ours)
        return;
    mColorsWallpaperConcealerisBlocking = value1.toBool();
    // The concealer state is always stored, but colours are refreshed only when tinting follows
    // the concealer.
    if (mColorSupportWallpaperTinting == wallpaperTintingValues::followConcealer) {
        mColorNeedsAnUpdate = true;
        viewport()->update();
    }
}

void KLListboxForAqua::paintEvent(QPaintEvent* event)
{
    {
        // Scoped so this painter ends before the base class paints the same viewport.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        if (background_ && !background_->hidden && background_->fill.isValid()) {
            QPainterPath path;
            // Shifted by the viewport offset so the rounded fill covers the whole list, header and
            // frame areas included.
            path.addRoundedRect(QRectF(QPointF(-viewport()->pos()), QSizeF(size())), background_->cornerRadius,
                                background_->cornerRadius);
            painter.fillPath(path, background_->fill);
        }
        // Rows past the last row get their backgrounds too.
        const int first = scrollPosition();
        // Slots holding real rows are skipped because the delegate paints them. With first 5 and 8
        // rows, slots 0 to 2 are skipped and slot 3 (row 8) is drawn at 3 × rowHeight, until the
        // viewport bottom.
        for (int slot = 0; slot < rowBackgroundCount(); ++slot) {
            const int row = first + slot;
            if (row < RowCount())
                continue;
            const int top = slot * rowHeight_;
            if (top >= viewport()->height())
                break;
            for (int visual = 0; visual < ColumnCount(); ++visual) {
                // Maps visual to logical order, so blank cells follow any reordered columns.
                const int column = header()->logicalIndex(visual);
                const QRect cell(columnViewportPosition(column), top, columnWidth(column), rowHeight_);
                paintCell(painter, cell, row, column, false);
            }
        }
    }
    fw::ListBox::paintEvent(event);
}

void KLListboxForAqua::paintCell(QPainter& painter, const QRect& cell, int row, int column, bool withText)
{
    painter.save();
    // Graphics coordinates start at the cell's top-left corner.
    painter.translate(cell.topLeft());
    {
        // Scoped so the Graphics is finished before the painter is restored.
        fw::Graphics g(painter, cell.width(), cell.height());
        Event_CellBackgroundPaint(g, painter, cell, row, column);
        if (withText) {
            const bool selectedEmphasized = RowSelectedAt(row) && emphasizedSelection();
            // Selected rows get the highlighted text colour only while the selection is
            // emphasized.
            const QColor text = palette().color(selectedEmphasized ? QPalette::HighlightedText : QPalette::Text);
            g.setDrawingColor(fw::Color::fromQColor(text));
            const int x = CellAlignmentOffsetAt(row, column);
            // Centres the baseline in the row, as Event_CellTextPaint does for its default text.
            const int y = int(g.FontAscent() + (g.Height() - g.TextHeight()) / 2);
            Event_CellTextPaint(g, row, column, x, y);
        }
    }
    painter.restore();
}

bool KLListboxForAqua::Event_CellBackgroundPaint(fw::Graphics& g, QPainter& painter, const QRect& cell, int row,
                                                 int column)
{
    // Colours are refreshed at most once after each request, on the first cell painted.
    if (mColorNeedsAnUpdate) {
        mColorsUpdate();
        mColorNeedsAnUpdate = false;
    }
    // Cells are transparent already: the list fills no background of its own.
    const int slot = row - scrollPosition();
    // Boxes are indexed by visible slot, so row 12 at scroll position 10 uses box 2.
    if (slot >= 0 && slot < rowBackgroundCount()) {
        geometry::RowFillInput input;
        input.row = row;
        input.rowCount = RowCount();
        input.selected = RowSelectedAt(row);
        input.emphasized = emphasizedSelection();
        input.style = mBackgroundStyle;
        Box& box = rowBackground[std::size_t(slot)];
        switch (geometry::rowFill(input)) {
        case geometry::RowFill::selection:
            box.fill = mSelectionNSColor;
            break;
        case geometry::RowFill::unemphasizedSelection:
            box.fill = listboxColorOf(AppKit::NSColor_unemphasizedSelectedContentBackgroundColor().get());
            break;
        case geometry::RowFill::alternate:
            // Rows alternate by parity between the two stored colours.
            box.fill = mColorAltRow.size() == 2 ? mColorAltRow[std::size_t(row % 2)] : QColor();
            break;
        case geometry::RowFill::fixed:
            box.fill = mColorFixedRow;
            break;
        }
        if (box.fill.isValid() && !(background_ && background_->hidden)) {
            // The part of the row's box beneath this cell; boxes keep to their row slot.
            painter.save();
            // Back to viewport coordinates. The box keeps its own x and width, but its top and
            // height come from the slot. Clipping to the cell means each column fills only its own
            // part of the shared rounded box.
            painter.translate(-cell.topLeft());
            const double boxLeft = box.frame.x() - viewport()->x();
            const QRectF frame(boxLeft, slot * rowHeight_, box.frame.width(), rowHeight_);
            painter.setClipRect(QRectF(cell.left(), frame.top(), cell.width(), frame.height()), Qt::IntersectClip);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(frame, box.cornerRadius, box.cornerRadius);
            painter.fillPath(path, box.fill);
            painter.restore();
        }
    }
    if (cellBackgroundPaintaHandler)
        cellBackgroundPaintaHandler(g, row, column);
    // Keeps an existing row's control placed, and shown, each time the row paints.
    if (row < RowCount()) {
        const QVariantList options = rowOptions(row);
        if (fw::Control* control = listboxControlIn(options[rowOptionControl]))
            rowControlUpdateLocation(row, control, rowControlAlignmentValues(options[rowOptionAlignment].toLongLong()));
    }
    const int position = scrollPosition();
    // Runs once per new scroll position, on the cell in the first visible row whose column equals
    // the horizontal scroll value.
    if (column == horizontalScrollBar()->value() && row == position && position != lastScrollPosition) {
        if (mOverlaysContent)
            scrollbarsFlash();
        lastScrollPosition = position;
        if (scrollChangedHandler)
            scrollChangedHandler();
        // Controls whose rows fall outside [position, limit) are hidden and forgotten; the walk
        // goes backward so erasing skips nothing.
        const int limit = geometry::visibleRowLimit(position, Height(), HasHeader() ? HeaderHeight() : 0, rowHeight_);
        for (auto n = visibleControls.size(); n-- > 0;) {
            const int r = visibleControls[n].second;
            if (r < position || r >= limit) {
                if (QWidget* control = visibleControls[n].first)
                    control->setVisible(false);
                visibleControls.erase(visibleControls.begin() + std::ptrdiff_t(n));
            }
        }
    }
    return true;
}

bool KLListboxForAqua::Event_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y)
{
    // A handler that returns true replaces the default text drawing.
    if (cellTextPaintHandler && cellTextPaintHandler(g, row, column, x, y))
        return true;
    const QString text = CellTextAt(row, column);
    const double baseline = g.FontAscent() + (g.Height() - g.TextHeight()) / 2;
    if (column > 0) {
        // Columns after the first draw only text, 2 points past the offset.
        g.DrawText(text, x + 2, baseline);
        return true;
    }
    const QTreeWidgetItem* item = topLevelItem(row);
    const bool expandable = item && item->childCount() > 0;
    // The first column's text start depends on row style and expandability. A picture is drawn at
    // its logical size and centred vertically: a 32-pixel image at ratio 2 is 16 wide and moves
    // the text 20 right.
    double left = geometry::cellTextX(x, mEffectiveRowStyle, mAllowExpandableRowsUsersSetting, expandable);
    const QImage picture = RowImageAt(row);
    if (!picture.isNull()) {
        const double width = picture.width() / picture.devicePixelRatio();
        const double height = picture.height() / picture.devicePixelRatio();
        g.DrawPicture(picture, left, (g.Height() - height) / 2, width, height, 0, 0, width, height);
        left += width + 4;
    }
    g.DrawText(text, left, baseline);
    return true;
}

void KLListboxForAqua::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row boxes show the selection; the framework's own highlight stays clear.
    QStyleOptionViewItem clear = option;
    // Clearing the highlight brush lets the row boxes show through as the selection.
    clear.palette.setBrush(QPalette::Highlight, Qt::transparent);
    fw::ListBox::drawRow(painter, clear, index);
}

void KLListboxForAqua::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // Child rows and rows without children get the default branch drawing.
    if (index.parent().isValid() || !model()->hasChildren(index)) {
        fw::ListBox::drawBranches(painter, rect, index);
        return;
    }
    int x = rect.x();
    const int y = rect.y();
    const int width = std::min(indentation(), rect.width());
    const int height = rect.height();
    // Inset rows move the disclosure mark 10 points right.
    if (mEffectiveRowStyle == rowStyleValues::inset)
        x += 10;
    // Before Big Sur the default mark is drawn in the shifted rectangle; otherwise a grey chevron
    // of two round-capped lines is drawn.
    if (!KIV::operatingSystemisAtLeastBigSur) {
        fw::ListBox::drawBranches(painter, QRect(x, y, width, height), index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(105, 105, 105), 1.5, Qt::SolidLine, Qt::RoundCap));
    const geometry::Chevron chevron = geometry::disclosureChevron(isExpanded(index), x, y, width, height);
    painter->drawLine(chevron.first);
    painter->drawLine(chevron.second);
    painter->restore();
}

// ---- Scroll bars

std::vector<QWidget*> KLListboxForAqua::scrollerViews() const
{
    std::vector<QWidget*> scrollers;
    // Only bars that are fw::Scroller take part in mapping, fading and alpha.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        if (qobject_cast<fw::Scroller*>(bar))
            scrollers.push_back(bar);
    return scrollers;
}

double KLListboxForAqua::scrollbarsAlpha() const
{
    const std::vector<QWidget*> scrollers = scrollerViews();
    // Without scrollers this reports fully opaque; otherwise it reports the first scroller's
    // alpha.
    return scrollers.empty() ? 1.0 : KLControlAnimator::alphaOf(*scrollers.front());
}

void KLListboxForAqua::setScrollbarStyle(AppKit::NSScrollerStyleValue value)
{
    mScrollbarStyle = value;
    // An absent result leaves the overlay and track settings as they were.
    if (const auto flags = geometry::scrollerFlags(value, fw::Scroller::preferredScrollerStyle() == fw::Scroller::Overlay)) {
        mOverlaysContent = flags->overlaysContent;
        drawScrollbarTrack = flags->drawTrack;
    }
    if (styleChangedHandler)
        styleChangedHandler();
    backgroundRebuild();
    redraw();
    for (QWidget* scroller : scrollerViews())
        scroller->update();
    scrollbarsFlash();
}

void KLListboxForAqua::scrollbarsFlash()
{
    // Shows the bars at full alpha, then starts the delay before they fade.
    scrollbarsShow();
    scrollbarsHide();
}

void KLListboxForAqua::scrollbarsShow()
{
    for (QWidget* scroller : scrollerViews()) {
        KLAnimationContext::stopAnimationsOf(scroller);
        KLControlAnimator::setAlpha(*scroller, 1.0);
    }
}

void KLListboxForAqua::scrollbarsHide()
{
    // Only bars that overlay content fade, and only while the list is visible.
    if (!mOverlaysContent || isHidden())
        return;
    if (!delayedAnimator) {
        delayedAnimator = std::make_unique<fw::Timer>();
        delayedAnimator->setActionHandler([this](fw::Timer& timer) { animatorHideScrollbars(timer); });
    }
    // Switched off before re-arming, so each call restarts the full delay.
    delayedAnimator->setRunMode(fw::Timer::RunModes::Off);
    delayedAnimator->setPeriod(kScrollbarFadeDelayMilliseconds);
    delayedAnimator->setRunMode(fw::Timer::RunModes::Multiple);
}

void KLListboxForAqua::animatorHideScrollbars(fw::Timer& timer)
{
    (void)timer;
    // Dragging a scroll bar: try again at the next period.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // Each bar fades from its current alpha to 0 over 0.25 s; the QPointer skips bars destroyed
    // during the fade.
    if (mOverlaysContent && !isHidden()) {
        for (QWidget* scroller : scrollerViews()) {
            const double from = KLControlAnimator::alphaOf(*scroller);
            QPointer<QWidget> bar(scroller);
            KLAnimationContext::run(kScrollerFadeSeconds, QEasingCurve(QEasingCurve::InOutQuad),
                                    {{scroller, [bar, from](double progress) {
                                          if (bar)
                                              KLControlAnimator::setAlpha(*bar, from * (1.0 - progress));
                                      }}},
                                    {});
        }
    }
    // The timer is dropped after one fade; a held button returns earlier and leaves it armed.
    stopDelayedAnimator();
}

void KLListboxForAqua::stopDelayedAnimator()
{
    if (!delayedAnimator)
        return;
    // The handler is cleared before the timer stops and is released.
    delayedAnimator->setActionHandler({});
    delayedAnimator->setRunMode(fw::Timer::RunModes::Off);
    delayedAnimator.reset();
}

// ---- Row data and controls in rows

QVariantList KLListboxForAqua::rowOptions(int row) const
{
    // Only a list of exactly four values counts; any other tag reads as four null slots and is
    // replaced on the next write.
    const QVariant stored = fw::ListBox::RowTagAt(row);
    if (stored.typeId() == QMetaType::QVariantList) {
        QVariantList options = stored.toList();
        if (options.size() == kRowOptionCount)
            return options;
    }
    return QVariantList(kRowOptionCount);
}

void KLListboxForAqua::setRowOptions(int row, const QVariantList& options)
{
    fw::ListBox::setRowTagAt(row, options);
}

QVariant KLListboxForAqua::rowTag(int row) const
{
    return rowOptions(row)[rowOptionTag];
}

void KLListboxForAqua::setRowTag(int row, const QVariant& tag)
{
    QVariantList options = rowOptions(row);
    // Every write reads the whole option list, changes one slot and stores the list back.
    options[rowOptionTag] = tag;
    setRowOptions(row, options);
}

QImage KLListboxForAqua::RowImageAt(int row) const
{
    return rowOptions(row)[rowOptionPicture].value<QImage>();
}

void KLListboxForAqua::setRowImageAt(int row, const QImage& picture)
{
    QVariantList options = rowOptions(row);
    // A null picture is stored as an empty value, which RowImageAt reads back as a null image.
    options[rowOptionPicture] = picture.isNull() ? QVariant() : QVariant(picture);
    setRowOptions(row, options);
}

fw::Control* KLListboxForAqua::rowControl(int row) const
{
    return listboxControlIn(rowOptions(row)[rowOptionControl]);
}

KLListboxForAqua::rowControlAlignmentValues KLListboxForAqua::rowControlAlignment(int row) const
{
    // Alignment is stored as a 64-bit integer and cast back here.
    return rowControlAlignmentValues(rowOptions(row)[rowOptionAlignment].toLongLong());
}

void KLListboxForAqua::rowControlAdd(int row, fw::Control* control, rowControlAlignmentValues alignment)
{
    QVariantList options = rowOptions(row);
    // Both checks throw before anything changes; a destroyed control does not count as present.
    if (listboxControlIn(options[rowOptionControl]))
        throw InvalidParentException(QStringLiteral("Row %1 already has a control").arg(row).toStdString());
    if (!control)
        throw ns::NilObjectException("KLListboxForAqua.rowControlAdd: no control");
    // Hiding it first makes rowControlUpdateLocation treat it as newly shown, so it is recorded in
    // visibleControls, shown and raised.
    control->widget().setParent(this);
    control->widget().setVisible(false);
    rowControlUpdateLocation(row, control, alignment);
    options[rowOptionControl] = QVariant::fromValue(QPointer<QWidget>(&control->widget()));
    options[rowOptionAlignment] = qint64(alignment);
    setRowOptions(row, options);
}

void KLListboxForAqua::rowControlRemove(int row)
{
    QVariantList options = rowOptions(row);
    fw::Control* control = listboxControlIn(options[rowOptionControl]);
    if (!control)
        throw ns::NilObjectException(QStringLiteral("KLListboxForAqua.rowControlRemove: row %1 has no control")
                                         .arg(row)
                                         .toStdString());
    // The control is hidden and its slot cleared, while the widget stays a child of the list.
    control->widget().setVisible(false);
    options[rowOptionControl] = QVariant();
    setRowOptions(row, options);
}

void KLListboxForAqua::rowControlMoveToRow(int fromRow, int toRow)
{
    QVariantList from = rowOptions(fromRow);
    QVariantList to = rowOptions(toRow);
    fw::Control* control = listboxControlIn(from[rowOptionControl]);
    // Both rows are checked before either is written, and the alignment moves with the control.
    if (!control)
        throw InvalidParentException(QStringLiteral("Row %1 doesn't have a control").arg(fromRow).toStdString());
    if (listboxControlIn(to[rowOptionControl]))
        throw InvalidParentException(QStringLiteral("Row %1 already has a control").arg(toRow).toStdString());
    to[rowOptionControl] = from[rowOptionControl];
    to[rowOptionAlignment] = from[rowOptionAlignment];
    from[rowOptionControl] = QVariant();
    setRowOptions(fromRow, from);
    setRowOptions(toRow, to);
    rowControlUpdateLocation(toRow, control, rowControlAlignmentValues(to[rowOptionAlignment].toLongLong()));
}

void KLListboxForAqua::rowControlUpdateLocation(int row, fw::Control* control, rowControlAlignmentValues alignment)
{
    QWidget& widget = control->widget();
    // A hidden control is recorded with its row and shown. The border layer is raised again so it
    // stays above the control.
    if (widget.isHidden()) {
        visibleControls.emplace_back(&widget, row);
        widget.setVisible(true);
        widget.raise();
        borderLayer_->raise();
    }
    geometry::RowControlInput input;
    input.row = row;
    input.scrollPosition = scrollPosition();
    input.rowHeight = rowHeight_;
    input.columnOffset = ColumnAlignmentOffsetAt(0);
    input.insetValue = insetValue();
    input.allowExpandableRows = mAllowExpandableRowsUsersSetting;
    input.insetRows = mEffectiveRowStyle == rowStyleValues::inset;
    input.overlaysContent = mOverlaysContent;
    input.hasBorder = hasBorder();
    input.hasHeader = HasHeader();
    input.headerHeight = HeaderHeight();
    input.listLeft = Left();
    input.listTop = Top();
    input.listWidth = Width();
    input.controlWidth = control->Width();
    input.controlHeight = control->Height();
    input.alignment = alignment;
    const geometry::RowControlPlacement placement = geometry::rowControlPlacement(input);
    // Moves the control only when its position differs from the computed placement.
    if (control->Left() != placement.left || control->Top() != placement.top)
        control->setBounds(placement.left, placement.top, control->Width(), control->Height());
    // Stores the computed text offset for the row's first cell, which paintCell then reads through
    // CellAlignmentOffsetAt.
    if (CellAlignmentOffsetAt(row, 0) != placement.cellTextOffset)
        setCellAlignmentOffsetAt(row, 0, placement.cellTextOffset);
}
