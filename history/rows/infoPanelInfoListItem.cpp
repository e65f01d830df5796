/*
 * Provides the building blocks of the info panel's lists: a base row, a caption header, a painted
 * rounded background box, rows that carry that background, and clickable rows that change the
 * box's fill as the mouse presses, drags and hovers. The free functions manage a list area's rows.
 * appendInfoListRow adds a row, stackInfoListRows lays the rows out top to bottom with alternating
 * colours and sets the area's height, and closeInfoListRows tears them down. Rows are held as
 * QPointers, so helpers skip rows that have already been destroyed.
 */
#include "history/rows/infoPanelInfoListItem.h"

#include "fw/ui/Label.h"
#include "kit/KIVSystem.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QWheelEvent>

#include <cmath>

QString plainToolTip(const QString& text)
{
    // An empty text gives a null string, which means no tooltip. Any other text is escaped as rich
    // text with normal wrapping.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

infoPanelInfoListItem::infoPanelInfoListItem(QWidget* parent) : fw::ContainerControl(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

infoListHeader::infoListHeader(QWidget* parent, const QString& caption) : infoPanelInfoListItem(parent)
{
    resize(296, 30);
    caption_ = new fw::Label(this);
    caption_->setObjectName(QStringLiteral("caption"));
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(13);
    caption_->setFont(bold);
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    caption_->QWidget::setGeometry(10, 0, 276, 30);
    caption_->setLocks(true, false, true, true);
    caption_->QLabel::setText(caption);
}

infoListBackgroundBox::infoListBackgroundBox(QWidget* row) : QWidget(row), fw::Control(static_cast<QWidget&>(*this))
{
    // It keeps its margins to the row's edges: it grows and shrinks with the row.
    setLocks(true, true, true, true);
    setObjectName(QStringLiteral("backgroundView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void infoListBackgroundBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the box, as a custom box draws it.
    const double inset = borderWidth / 2;
    const QRectF outline = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(outline, cornerRadius, cornerRadius);
    painter.fillPath(path, fillColor);
    if (borderWidth > 0) {
        painter.setPen(QPen(borderColor, borderWidth));
        painter.drawPath(path);
    }
}

infoListItemWithBGColor::infoListItemWithBGColor(QWidget* parent) : infoPanelInfoListItem(parent) {}

void infoListItemWithBGColor::setBackgroundColor(const QColor& color)
{
    if (!backgroundView_) {
        // The box is created on first use and lowered behind the row's labels. It ignores mouse
        // events, so clicks reach the row.
        backgroundView_ = new infoListBackgroundBox(this);
        backgroundView_->QWidget::setGeometry(rect());
        backgroundView_->lower();
        backgroundView_->show();
    }
    backgroundView_->fillColor = color;
    backgroundView_->update();
}

std::optional<QColor> infoListItemWithBGColor::backgroundColor() const
{
    // A row that has never been given a colour reports none rather than a default.
    if (!backgroundView_)
        return std::nullopt;
    return backgroundView_->fillColor;
}

void infoListItemWithBGColor::paintEvent(QPaintEvent* event)
{
    infoPanelInfoListItem::paintEvent(event);
}

namespace {

QColor blendedToward(const QColor& from, const QColor& to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share), a.alphaF());
}

}

infoListItemClickable::infoListItemClickable(QWidget* parent) : infoListItemWithBGColor(parent) {}

void infoListItemClickable::setBackgroundColor(const QColor& color)
{
    infoListItemWithBGColor::setBackgroundColor(color);
    // baseColor_ is what the base look restores after hover and press.
    baseColor_ = color;
    infoListBackgroundBox& box = *backgroundView();
    box.cornerRadius = 5;
    box.borderWidth = 1;
    if (KIV::operatingSystemisAtLeastMojave) {
        QColor separator = palette().color(QPalette::WindowText);
        separator.setAlpha(26);
        box.borderColor = separator;
    } else {
        box.borderColor = QColor(230, 230, 230);
    }
    // Insets the box 1 px on each side of the row, away from the full-size geometry the base class
    // gave it.
    box.QWidget::setGeometry(1, 0, width() - 2, height());
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(0);
    shadow->setColor(QColor(0, 0, 0, 64));
    // Each call installs a new shadow, and Qt deletes the effect it replaces.
    setGraphicsEffect(shadow);
    box.update();
}

void infoListItemClickable::action() {}

QColor infoListItemClickable::colorFor(look which) const
{
    // controlBackgroundColor under the system's pressed effect (hover) and its rollover
    // effect (pressed); the pressed effect is the stronger of the two.
    const QColor control = palette().color(QPalette::Base);
    const QColor ink = palette().color(QPalette::WindowText);
    switch (which) {
    case look::hover:
        return blendedToward(control, ink, 0.12);
    case look::pressed:
        return blendedToward(control, ink, 0.06);
    case look::base:
        break;
    }
    // The base look is the last colour set, or the palette's base colour if none has been set.
    return baseColor_.value_or(palette().color(QPalette::Base));
}

bool infoListItemClickable::isInside(QPointF point) const
{
    const int x = int(std::trunc(point.x()));
    const int y = int(std::trunc(point.y()));
    // Strict comparisons after truncation make the edges count as outside. For example, on a 296
    // px row, x = 0.5 truncates to 0 and is outside, while 295.9 truncates to 295 and is inside.
    return 0 < x && x < width() && 0 < y && y < height();
}

void infoListItemClickable::show(look which)
{
    // Without the OS flag or a background box, the row keeps its colour through every look.
    if (!KIV::operatingSystemisAtLeastMojave || !backgroundView())
        return;
    backgroundView()->fillColor = colorFor(which);
    backgroundView()->update();
}

void infoListItemClickable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // Ignoring right clicks lets them go on to the parent, and neither the press nor the
        // release changes the look.
        event->ignore();
        return;
    }
    show(look::pressed);
    event->accept();
}

void infoListItemClickable::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without a button held are left to enterEvent and leaveEvent.
    if (event->buttons() == Qt::NoButton)
        return;
    show(isInside(event->position()) ? look::pressed : look::base);
}

void infoListItemClickable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    // A release outside the row cancels the click: the action is not run.
    if (!isInside(event->position())) {
        show(look::base);
        return;
    }
    // The action runs before the hover look is set; for a group row it opens the popover.
    action();
    show(look::hover);
}

void infoListItemClickable::enterEvent(QEnterEvent* event)
{
    show(look::hover);
    infoListItemWithBGColor::enterEvent(event);
}

void infoListItemClickable::leaveEvent(QEvent* event)
{
    // While a button is held the drag decides the look.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        show(look::base);
    infoListItemWithBGColor::leaveEvent(event);
}

namespace {

class infoListWheelForwarder : public QObject {
public:
    // The forwarder is parented to the watched widget, so it is deleted along with it.
    infoListWheelForwarder(QObject* parent, QWidget& panel) : QObject(parent), panel_(panel) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        (void)watched;
        if (event->type() != QEvent::Wheel)
            return false;
        // The wheel event is re-sent to the panel's parent, in that parent's coordinates, so a
        // scroll over a row scrolls the enclosing view.
        if (QWidget* outer = panel_.parentWidget()) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPointF at = outer->mapFromGlobal(wheel->globalPosition());
            QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                  wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
            QApplication::sendEvent(outer, &forwarded);
        }
        // The wheel is consumed even when the panel has no parent, so the watched widget itself
        // never scrolls.
        return true;
    }

private:
    QWidget& panel_;
};

}

void forwardWheelToEnclosingView(QWidget& over, QWidget& panel)
{
    over.installEventFilter(new infoListWheelForwarder(&over, panel));
}

QColor infoListAlternatingColor(const QWidget& panel, std::size_t index)
{
    // Even indices get Base and odd indices get AlternateBase.
    return panel.palette().color(index % 2 == 0 ? QPalette::Base : QPalette::AlternateBase);
}

void appendInfoListRow(infoListRows& rows, QWidget& listArea, infoPanelInfoListItem& row)
{
    rows.emplace_back(&row);
    row.setParent(&listArea);
    // The row starts at the top at full width; stackInfoListRows positions it later. The locks
    // leave the bottom free, so the row's height stays fixed.
    row.QWidget::setGeometry(0, 0, listArea.width(), row.height());
    row.setLocks(true, true, true, false);
    row.show();
}

void closeInfoListRows(infoListRows& rows)
{
    // Rows are removed from last to first, and already-destroyed entries are simply erased, so the
    // list ends up empty.
    for (std::size_t i = rows.size(); i-- > 0;) {
        if (infoPanelInfoListItem* row = rows[i].data()) {
            row->Close();
            row->hide();
            // Unparenting removes the row from the area at once, while deleteLater defers the
            // deletion past any event the row is still handling.
            row->setParent(nullptr);
            row->deleteLater();
        }
        rows.erase(rows.begin() + qsizetype(i));
    }
}

std::vector<infoPanelInfoListItem*> liveInfoListRows(const infoListRows& rows)
{
    std::vector<infoPanelInfoListItem*> live;
    for (const QPointer<infoPanelInfoListItem>& row : rows)
        if (row)
            live.push_back(row.data());
    return live;
}

void stackInfoListRows(const infoListRows& rows, QWidget& listArea, const QWidget& panel)
{
    // Rows count from the list's top; moving the list afterwards moves them with it.
    int y = 0;
    // Only coloured rows advance the alternation, so a caption header does not shift the stripe
    // pattern.
    std::size_t alternation = 0;
    for (const QPointer<infoPanelInfoListItem>& row : rows) {
        if (!row)
            continue;
        row->move(0, y);
        if (auto* coloured = qobject_cast<infoListItemWithBGColor*>(row.data())) {
            coloured->setBackgroundColor(infoListAlternatingColor(panel, alternation));
            ++alternation;
        }
        // A 2 px gap follows every row. For example, three 24 px rows land at 0, 26 and 52, and
        // the area becomes 78 tall.
        y += row->height() + 2;
    }
    listArea.resize(listArea.width(), y);
}
