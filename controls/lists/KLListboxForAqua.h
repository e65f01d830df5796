#pragma once
// The program's styled list: a framework list box drawn like the system's own tables.
// Beneath transparent cells lie a background box and one row box per visible row slot,
// which carry the row colours (one colour, the alternating pair, the emphasised or the
// unemphasised selection, rounded and inset in the inset row style). Overlay scroll
// bars fade 2000 ms after use; each row may hold a tag, a picture and a control shown
// in the row. The framework events it handles itself reach the owner as the class's own
// events (the handlers below); all others (Change, double click, keys) are the list
// box's own. Main thread only.
#include "bridge/messaging/klNotificationListener.h"
#include "controls/integration/NSScroller.h"
#include "controls/lists/KLListboxForAquaGeometry.h"
#include "fw/Scheduler.h"
#include "fw/ui/ListBox.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class QPainter;

namespace fw {
class Graphics;
class Timer;
}

// The framework's error for a control given to a place that cannot take it.
class InvalidParentException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KLListboxForAqua : public fw::ListBox, public NSScrollerDelegate, public klNotificationListener {
    Q_OBJECT

public:
    using backgroundStyleValues = KLListboxForAquaGeometry::backgroundStyleValues;
    using rowStyleValues = KLListboxForAquaGeometry::rowStyleValues;
    using borderStyleValues = KLListboxForAquaGeometry::borderStyleValues;
    using wallpaperTintingValues = KLListboxForAquaGeometry::wallpaperTintingValues;
    using rowControlAlignmentValues = KLListboxForAquaGeometry::rowControlAlignmentValues;

    static constexpr int kFocusRecheckMilliseconds = 100;
    static constexpr int kScrollbarFadeDelayMilliseconds = 2000;
    static constexpr char kConcealerChangedMessage[] = "KLWallpaperConcealer.changedStateForWindow";

    explicit KLListboxForAqua(QWidget* parent, int columnCount = 1);
    ~KLListboxForAqua() override;

    // The set-up, then the owner's Open (OpenHandler), then the background's placement.
    void Open() override;
    // The tear-down; the owner hears nothing.
    void Close() override;

    virtual void backgroundRebuild();
    virtual void scrollbarsFlash();
    virtual void backgroundUpdateSelection();
    // Raises InvalidParentException when the row has a control already.
    virtual void rowControlAdd(int row, fw::Control* control, rowControlAlignmentValues alignment);
    // Raises ns::NilObjectException for a row without a control.
    virtual void rowControlRemove(int row);
    virtual fw::Control* rowControl(int row) const;
    virtual rowControlAlignmentValues rowControlAlignment(int row) const;
    // Raises InvalidParentException when fromRow has no control or toRow has one.
    virtual void rowControlMoveToRow(int fromRow, int toRow);
    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override;

    // Per-row data. The list keeps it in the framework's row tag, which callers reach
    // only through these (fw::ListBox::RowTagAt gives the storage itself).
    virtual QVariant rowTag(int row) const;
    virtual void setRowTag(int row, const QVariant& tag);
    QVariant RowTagAt(int row) const { return rowTag(row); }
    void setRowTagAt(int row, const QVariant& tag) { setRowTag(row, tag); }
    // A null picture for a row without one.
    virtual QImage RowImageAt(int row) const;
    virtual void setRowImageAt(int row, const QImage& picture);
    QImage rowPicture(int row) const { return RowImageAt(row); }
    void setRowPicture(int row, const QImage& picture) { setRowImageAt(row, picture); }

    // NSScrollerDelegate: what the scroller patch asks of the list.
    bool shouldDrawTrack() override { return drawScrollbarTrack; }
    AppKit::NSScrollerStyleValue styleGet() override { return mScrollbarStyle; }
    void styleSet(AppKit::NSScrollerStyleValue style) override { setScrollbarStyle(style); }

    // Properties.
    backgroundStyleValues backgroundStyle() const { return mBackgroundStyle; }
    void setBackgroundStyle(backgroundStyleValues value);
    AppKit::NSScrollerStyleValue scrollbarStyle() const { return mScrollbarStyle; }
    void setScrollbarStyle(AppKit::NSScrollerStyleValue value);
    int scrollPosition() const;
    void setScrollPosition(int row);
    // A QColor, or anything else for the system's first alternating row colour.
    QVariant backgroundColor() const { return mbackgroundColor; }
    void setBackgroundColor(const QVariant& value);
    rowStyleValues rowStyle() const { return mrowStyle; }
    void setRowStyle(rowStyleValues value);
    // A QColor, or anything else for the system's selected content background colour.
    QVariant selectionColor() const { return mselectionColor; }
    void setSelectionColor(const QVariant& value);
    bool hasBorder() const { return KLListboxForAquaGeometry::hasBorder(mborderStyle); }
    // Accepted and ignored: borderStyle decides.
    void setHasBorder(bool) {}
    double insetValue() const { return KLListboxForAquaGeometry::insetValue(mEffectiveRowStyle); }
    bool allowExpandableRows() const { return mAllowExpandableRowsUsersSetting; }
    void setAllowExpandableRows(bool value);
    borderStyleValues borderStyle() const { return mborderStyle; }
    void setBorderStyle(borderStyleValues value);
    bool hasHeader() const { return HasHeader(); }
    void setHasHeader(bool value);
    wallpaperTintingValues wallpaperTinting() const { return mColorSupportWallpaperTinting; }
    void setWallpaperTinting(wallpaperTintingValues value);

    // The framework list's metrics the painting and the placement use.
    int RowHeight() const { return rowHeight_; }
    void setRowHeight(int points);
    int HeaderHeight() const;
    int ColumnAlignmentOffsetAt(int column) const;
    void setColumnAlignmentOffsetAt(int column, int offset);
    int CellAlignmentOffsetAt(int row, int column) const;
    void setCellAlignmentOffsetAt(int row, int column, int offset);
    // The row under a point of the list's coordinates; -1 where there is none.
    int RowFromXY(int x, int y) const;

    // Events raised to the owner; each only when handled.
    std::function<bool(fw::Graphics& g, int row, int column)> cellBackgroundPaintaHandler;
    std::function<void()> styleChangedHandler;
    std::function<void()> mouseEnterHandler;
    std::function<void()> mouseExitHandler;
    std::function<void()> gotFocusHandler;
    std::function<void()> lostFocusHandler;
    std::function<void(int row)> mouseEnteredRowHandler;
    std::function<void(int row)> mouseExitedRowHandler;
    std::function<void(int x, int y)> mouseMoveHandler;
    std::function<void()> scrollChangedHandler;
    std::function<void(int row)> expandRowHandler;
    std::function<bool(fw::Graphics& g, int row, int column, int x, int y)> cellTextPaintHandler;
    std::function<void(int row, int column)> cellLostFocusHandler;

    // The state the painting works from, for inspection.
    bool hasFocusForSelection() const { return mhasFocus; }
    bool overlaysContent() const { return mOverlaysContent; }
    bool fadePending() const { return delayedAnimator != nullptr; }
    // The scroll bars' alpha (1 shown, 0 faded).
    double scrollbarsAlpha() const;
    bool colorsNeedUpdate() const { return mColorNeedsAnUpdate; }
    bool rowColorsAreFixedCopies() const { return mColorsFixedCopies; }
    int rowBackgroundCount() const { return int(rowBackground.size()); }
    // Row box i's frame in the list's coordinates (top-down) and its fill (invalid: none).
    QRectF rowBackgroundFrame(int slot) const;
    QColor rowBackgroundFill(int slot) const;
    bool backgroundBoxHidden() const { return !background_ || background_->hidden; }
    QColor backgroundBoxFill() const { return background_ ? background_->fill : QColor(); }
    int visibleControlCount() const { return int(visibleControls.size()); }

    // Paints one cell: its row box, the owner's background event, the control of its row,
    // the scroll check and, unless only the background is wanted, its text.
    void paintCell(QPainter& painter, const QRect& cell, int row, int column, bool withText);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    struct Box {
        QRectF frame;  // the list's coordinates, top-down
        double cornerRadius = 0.0;
        QColor fill;   // invalid: no fill
        bool hidden = false;
    };
    class BorderLayer;

    // Set-up and tear-down pieces.
    void registerNativeCallbacks();
    void registerScrollers();
    void MouseEnter();
    void MouseExit();
    void GotFocus();
    void LostFocus();
    void CellLostFocus(int row, int column);
    void ExpandRow(int row);
    void stopDelayedAnimator();
    void scheduleHandleLostFocus();

    // Painting and native background.
    bool Event_CellBackgroundPaint(fw::Graphics& g, QPainter& painter, const QRect& cell, int row, int column);
    bool Event_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
    void backgroundHide();
    void viewAppearanceChanged();
    bool viewDrawFocusRing(QPainter& mask);
    void viewDidHide();
    void viewFrameChanged();
    void backgroundEnsureIsCorrect();
    void viewDidUnhide();
    bool useExpandableRows() const { return false; }
    void mColorsUpdate();
    void handleLostFocus();
    void redraw();
    QColor alternatingColor(int index) const;
    bool emphasizedSelection() const;

    // Scroll bars.
    void scrollbarsHide();
    void scrollbarsShow();
    void animatorHideScrollbars(fw::Timer& timer);
    std::vector<QWidget*> scrollerViews() const;

    // Row data.
    void rowControlUpdateLocation(int row, fw::Control* control, rowControlAlignmentValues alignment);
    QVariantList rowOptions(int row) const;
    void setRowOptions(int row, const QVariantList& options);

    std::vector<Box> rowBackground;
    backgroundStyleValues mBackgroundStyle = backgroundStyleValues::solid;
    AppKit::NSScrollerStyleValue mScrollbarStyle = AppKit::NSScrollerStyleValue(3);
    bool drawScrollbarTrack = false;
    bool mOverlaysContent = false;
    std::unique_ptr<fw::Timer> delayedAnimator;
    bool mhasFocus = false;
    int lastScrollPosition = 0;
    QVariant mbackgroundColor;
    QColor mbackgroundNSColor;
    rowStyleValues mrowStyle = rowStyleValues::plain;
    rowStyleValues mEffectiveRowStyle = rowStyleValues::plain;
    QVariant mselectionColor;
    QColor mSelectionNSColor;
    int mlastMouseRow = -1;
    std::vector<std::pair<QPointer<QWidget>, int>> visibleControls;
    borderStyleValues mborderStyle = borderStyleValues::automatic;
    bool mAllowExpandableRowsUsersSetting = false;
    std::vector<QColor> mColorAltRow;
    QColor mColorFixedRow;
    bool mColorNeedsAnUpdate = false;
    bool mColorsFixedCopies = false;
    wallpaperTintingValues mColorSupportWallpaperTinting = wallpaperTintingValues::allowed;
    bool mColorsWallpaperConcealerisBlocking = false;
    bool addedScrollerHandler = false;

    std::unique_ptr<Box> background_;  // the background box; made by the set-up
    BorderLayer* borderLayer_ = nullptr;
    bool opened_ = false;
    int rowHeight_ = 20;
    int columnZeroOffset_ = 0;
    std::vector<fw::Scheduler::Id> focusRechecks_;
};
