#pragma once
// The rows of the record info panel's list: the plain row, the section header, and the
// rows that take the list's alternating background (the clickable ones with a border and
// a shadow as well). A row's own height is its height in the list.
#include "fw/ui/ContainerControl.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace fw {
class Label;
}

// A tooltip that shows `text` literally: Qt renders a tooltip that looks like markup as
// rich text, so history texts go in converted. Empty gives no tooltip.
QString plainToolTip(const QString& text);

class infoPanelInfoListItem : public fw::ContainerControl {
    Q_OBJECT

public:
    explicit infoPanelInfoListItem(QWidget* parent);
};

// A section header: one bold caption, 10 points from the left.
class infoListHeader : public infoPanelInfoListItem {
    Q_OBJECT

public:
    infoListHeader(QWidget* parent, const QString& caption);

    fw::Label& caption() const { return *caption_; }

private:
    fw::Label* caption_ = nullptr;
};

class infoListItemWithBGColor : public infoPanelInfoListItem {
    Q_OBJECT

public:
    explicit infoListItemWithBGColor(QWidget* parent);

    // Raises setBackgroundColorHandler, then shows the rounded box (radius 4) in the colour.
    void setBackgroundColor(const QColor& color);
    std::optional<QColor> backgroundColor() const { return background_; }
    std::function<void(const QColor&)> setBackgroundColorHandler;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The clickable rows frame their box.
    bool framedBox = false;

private:
    std::optional<QColor> background_;
};

class infoListItemClickable : public infoListItemWithBGColor {
    Q_OBJECT

public:
    explicit infoListItemClickable(QWidget* parent);

    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
