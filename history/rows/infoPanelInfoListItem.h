#pragma once
// The rows of the info and overview panels' lists: the plain row, the section header,
// the row on a rounded background box in its panel's alternating colour, and the
// clickable row that highlights under the pointer and raises `action` on a click. A
// row's own height is its height in the list.
#include "fw/ui/ContainerControl.h"
#include "fw/ui/Control.h"

#include <QColor>
#include <vector>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QMouseEvent;

namespace fw {
class Label;
}

// A tooltip that shows `text` literally: Qt renders a tooltip that looks like markup as
// rich text, so history texts go in converted. Empty gives no tooltip.
QString plainToolTip(const QString& text);

// The panels that list rows never scroll their text by themselves: the wheel over `over`
// goes to whatever encloses `panel` (the sidebar's scroll view).
void forwardWheelToEnclosingView(QWidget& over, QWidget& panel);
// The alternating row colours of the panel's own appearance (a window can be dark in a
// light application).
QColor infoListAlternatingColor(const QWidget& panel, std::size_t index);

class infoPanelInfoListItem;
using infoListRows = std::vector<QPointer<infoPanelInfoListItem>>;
// A panel's list of rows in its list area: a row is appended at the area's top left, as
// wide as the area and following its width; closing them goes from the last to the first.
void appendInfoListRow(infoListRows& rows, QWidget& listArea, infoPanelInfoListItem& row);
void closeInfoListRows(infoListRows& rows);
// The rows that are still there, in order.
std::vector<infoPanelInfoListItem*> liveInfoListRows(const infoListRows& rows);
// Stacks the rows down the list area, 2 points apart, colouring the rows with a
// background by turns across the section headers; sizes the area to them.
void stackInfoListRows(const infoListRows& rows, QWidget& listArea, const QWidget& panel);

class infoPanelInfoListItem : public fw::ContainerControl {
    Q_OBJECT

public:
    explicit infoPanelInfoListItem(QWidget* parent);
};

// A section header: one bold 13-point caption, 10 points from the left.
class infoListHeader : public infoPanelInfoListItem {
    Q_OBJECT

public:
    infoListHeader(QWidget* parent, const QString& caption);

    fw::Label& caption() const { return *caption_; }

private:
    fw::Label* caption_ = nullptr;
};

// The rounded box behind a coloured row: a fill, an optional border and a corner radius.
// It lies below every other child of its row and grows with the row.
class infoListBackgroundBox : public QWidget, public fw::Control {
    Q_OBJECT

public:
    explicit infoListBackgroundBox(QWidget* row);

    QColor fillColor;
    QColor borderColor;
    double borderWidth = 0;
    double cornerRadius = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class infoListItemWithBGColor : public infoPanelInfoListItem {
    Q_OBJECT

public:
    explicit infoListItemWithBGColor(QWidget* parent);

    // Creates the background box on the first call; every call sets its fill.
    virtual void setBackgroundColor(const QColor& color);

    // Null until the first setBackgroundColor, then the same box for the row's life.
    infoListBackgroundBox* backgroundView() const { return backgroundView_; }
    std::optional<QColor> backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    infoListBackgroundBox* backgroundView_ = nullptr;
};

// A row that behaves like a flat button. Its looks recolour the background box: base
// (the panel's colour), hover and pressed. The looks need the newer system colours; on
// older systems the box keeps its base colour and clicks still raise `action`. A
// right-button press is declined, so the contextual menu reaches the subclass.
class infoListItemClickable : public infoListItemWithBGColor {
    Q_OBJECT

public:
    enum class look { base, hover, pressed };

    explicit infoListItemClickable(QWidget* parent);

    // The base look in the new colour, with a separator-coloured border, a corner radius
    // of 5, one point of margin left and right, and a one-point shadow under the row.
    void setBackgroundColor(const QColor& color) override;

    // Raised when a press is released inside the row; subclasses override it.
    virtual void action();

    const std::optional<QColor>& baseColor() const { return baseColor_; }
    QColor colorFor(look which) const;
    // Whether a point, in the row's coordinates, counts as inside: every comparison is
    // strict, so the row's edges are outside.
    bool isInside(QPointF point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void show(look which);

    std::optional<QColor> baseColor_;
};
