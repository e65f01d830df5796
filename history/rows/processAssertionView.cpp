/*
 * Lays out and fills the row for one process assertion or one process's group of assertions.
 * fillTexts cleans up the name and message, picks the icon, sizes the name against the duration
 * and builds the message tooltip. addPeriods converts each hold's start and length into fractions
 * of a time window and appends them to assertionPeriods. The bottom strip's canvas paints by
 * calling visualMap_Paint, which turns those fractions into rectangles through timeBarRectangles
 * on every paint. Periods accumulate across calls and are never removed here.
 */
#include "history/rows/processAssertionView.h"

#include "bridge/Foundation.h"
#include "bridge/nsObject.h"
#include "fw/Text.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "kit/KIVRelativeDates.h"
#include "kit/KIVSystem.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/assertions/pmProcessAssertionGroup.h"

#include <QPainter>

namespace {

// Shows its image proportionally scaled down to fit, never up.
class processAssertionIconWell : public fw::ImageWell {
public:
    using fw::ImageWell::ImageWell;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A null image paints nothing. deviceIndependentSize divides out the image's pixel ratio,
        // so a 2x image is measured at its point size.
        if (image().isNull())
            return;
        QSizeF shown = image().deviceIndependentSize();
        // The image only shrinks. A 32x32 image in the 16x16 well is drawn at 16x16 at 0,0, while
        // an 8x8 image stays 8x8, centred at 4,4.
        if (shown.width() > width() || shown.height() > height())
            shown = shown.scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image());
    }
};

class processAssertionTimeBar : public fw::Canvas {
public:
    processAssertionTimeBar(processAssertionView& row) : fw::Canvas(&row), row_(row) {}
    // Painting is forwarded to the row, where the periods live. The paint areas are ignored, so
    // the whole strip is redrawn each time.
    void Paint(fw::Graphics& g, const fw::PaintAreas&) override { row_.visualMap_Paint(g); }

private:
    processAssertionView& row_;
};

fw::Label* assertionLabel(QWidget* row, const char* name, QRect frame, int pixelSize, const QString& text)
{
    auto* label = new fw::Label(row);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->QWidget::setGeometry(frame);
    label->QLabel::setText(text);
    return label;
}

bool isDarkPalette(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so a window colour below the midpoint counts as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

QString quotedWithFullStop(const QString& text)
{
    // "app" becomes "app" in double quotes followed by a full stop.
    return QLatin1Char('"') + text + QStringLiteral("\".");
}

}

processAssertionView::processAssertionView(QWidget* parent) : infoListItemWithBGColor(parent)
{
    // The name and the duration share the top line; the duration spans 186 to 286, matching the
    // message's right edge at 10 + 276. The time strip fills the last 4 of the 40 points.
    resize(296, 40);
    processDisplayName_ = assertionLabel(this, "processDisplayName", {10, 2, 100, 20}, 12, QStringLiteral("coreaudiod"));
    processDisplayName_->setLocks(true, true, true, false);
    processDisplayName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    processDuration_ = assertionLabel(this, "processDuration", {186, 2, 100, 20}, 12, QStringLiteral("29min 18sec"));
    processDuration_->setLocks(false, true, true, false);
    processDuration_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    processMessage_ = assertionLabel(this, "processMessage", {10, 17, 276, 20}, 11, QStringLiteral("Wasting your time"));
    processMessage_->setLocks(true, true, true, true);
    processMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    iconWell_ = new processAssertionIconWell(this);
    iconWell_->setObjectName(QStringLiteral("iconWell"));
    // The well starts far above the row and hidden. setIcon moves it to y 4 and shows it only when
    // a real image arrives.
    iconWell_->QWidget::setGeometry(6, -211, 16, 16);
    iconWell_->setLocks(true, true, false, false);
    iconWell_->hide();
    visualMap_ = new processAssertionTimeBar(*this);
    visualMap_->setObjectName(QStringLiteral("visualMap"));
    visualMap_->QWidget::setGeometry(0, 36, 296, 4);
    visualMap_->setLocks(true, true, true, false);
    // The strip lets mouse events through to the row beneath it and never takes focus.
    visualMap_->setAttribute(Qt::WA_TransparentForMouseEvents);
    visualMap_->setFocusPolicy(Qt::NoFocus);
}

void processAssertionView::setIcon(const QImage& image)
{
    if (image.isNull())
        return;
    iconWell_->setImage(image);
    // The message's right edge is read before the name moves, since the message is re-anchored to
    // the name's new x.
    const int messageRight = processMessage_->x() + processMessage_->width();
    iconWell_->move(iconWell_->x(), 4);
    iconWell_->show();
    // The name is placed relative to the well rather than shifted by 20, so repeated calls leave
    // it at the same place: with the well at 6 it starts at 26, and the message then spans 26 to
    // 286, width 260.
    processDisplayName_->move(iconWell_->x() + 20, processDisplayName_->y());
    processMessage_->QWidget::setGeometry(processDisplayName_->x(), processMessage_->y(),
                                 messageRight - processDisplayName_->x(), processMessage_->height());
}

void processAssertionView::setAssertion(const pmProcessAssertionRef& assertion)
{
    try {
        // A missing object or date is logged and swallowed, and the row keeps whatever fillTexts
        // had set before the throw.
        fillTexts(assertion);
    } catch (const ns::NilObjectException&) {
        KIV::log(QStringLiteral("processAssertionView.setAssertion Unable to update the display as NOE occured."));
    } catch (const pmAssertionMissingDate&) {
        KIV::log(QStringLiteral("processAssertionView.setAssertion Unable to update the display as NOE occured."));
    }
}

void processAssertionView::setAssertionWithDateAndDuration(const pmProcessAssertionRef& assertion,
                                                           const fw::Date& windowStart, double windowLength)
{
    const QString failure = QStringLiteral(
        "processAssertionView.setAssertionWithDateAndDuration Unable to update the display as NOE occured.");
    try {
        // Texts come first: if they throw, no periods are added for this assertion.
        fillTexts(assertion);
        addPeriods(*assertion, windowStart, windowLength);
    } catch (const ns::NilObjectException&) {
        KIV::log(failure);
    } catch (const pmAssertionMissingDate&) {
        KIV::log(failure);
    }
}

void processAssertionView::fillTexts(const pmProcessAssertionRef& assertion)
{
    if (!assertion)
        throw std::invalid_argument("processAssertionView: no assertion");
    // The clean-up and the icon come first and outside the caller's guard.
    QString name = assertion->processName;
    QString message = assertion->message;
    ns::Ref<ns::Image> icon;
    // The clean-up works on local copies, so the assertion's own fields stay raw for the tooltip
    // and for showOriginalReasons.
    pmAssertionManagement::cleanedUpNameMessage(name, message, icon);
    if (icon)
        setIcon(icon->image());

    // With showOriginalReasons on, the raw name and message replace the cleaned ones, though any
    // icon found stays. Otherwise an audio assertion made on behalf of an application names that
    // application instead.
    if (infoPanelWakeReasonView::showOriginalReasons) {
        name = assertion->processName;
        message = assertion->message;
    } else if (fw::eq(assertion->processName, QStringLiteral("coreaudiod")) &&
               !assertion->createdForApplicationName.isEmpty()) {
        message = QStringLiteral("Audio for ") + quotedWithFullStop(assertion->createdForApplicationName);
    }

    // Plain-text labels show "&" as it is, so the message goes in unchanged.
    processDisplayName_->QLabel::setText(name);
    processMessage_->QLabel::setText(message);
    processDuration_->QLabel::setText(Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
        assertion->duration, Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false));

    const int durationRight = processDuration_->x() + processDuration_->width();
    // The same fitting as infoListFitLabels: the duration keeps its right edge at 286, and the
    // name ends 8 points before the duration.
    const int durationWidth = int(processDuration_->sizeHint().width());
    processDuration_->QWidget::setGeometry(durationRight - durationWidth, processDuration_->y(), durationWidth,
                                  processDuration_->height());
    processDisplayName_->QWidget::setGeometry(processDisplayName_->x(), processDisplayName_->y(),
                                     processDuration_->x() - 8 - processDisplayName_->x(),
                                     processDisplayName_->height());

    // Every tooltip starts with "name ( pid )", the message and the assertion type, each on its
    // own line.
    const QString head = assertion->processName + QStringLiteral(" ( ") + assertion->pid + QStringLiteral(" )\n") +
                         assertion->message + QLatin1Char('\n') + assertion->assertionType + QLatin1Char('\n');
    // A group's tooltip ends with its item summary; the action, date and creator lines are for
    // single assertions only.
    if (auto group = std::dynamic_pointer_cast<pmProcessAssertionGroup>(assertion)) {
        processMessage_->setToolTip(plainToolTip(head + group->itemSummary()));
        return;
    }
    QString tip = head + assertion->action + QLatin1Char('\n');
    if (assertion->dateTime)
        tip += KIV::abbreviatedDateAndTime(*assertion->dateTime);
    if (!assertion->createdForApplicationName.isEmpty())
        tip += QStringLiteral(" - Created for ") + quotedWithFullStop(assertion->createdForApplicationName);
    else if (!assertion->createdForPID.isEmpty())
        tip += QStringLiteral(" - Created for PID ") + assertion->createdForPID + QLatin1Char('.');
    // Trim drops the trailing line break left when there is neither a date nor a creator.
    processMessage_->setToolTip(plainToolTip(fw::Trim(tip)));
}

void processAssertionView::addPeriods(const pmProcessAssertion& assertion, const fw::Date& windowStart,
                                      double windowLength)
{
    // A window of no length (a dark wake that ended the second it began) has no place
    // for a period: dividing by it would store infinities and NaNs for the bar.
    if (!(windowLength > 0))
        return;
    // Periods go into a local list first, so an item without a date leaves assertionPeriods
    // exactly as it was.
    std::vector<period> added;
    const auto addOne = [&](const pmProcessAssertion* hold) {
        if (!hold || !hold->dateTime)
            throw ns::NilObjectException("processAssertionView: an assertion without a date");
        // A window starting at 1000 s and lasting 60 s, with a hold at 1015 s lasting 30 s, gives
        // the period (0.25, 0.5).
        added.emplace_back((hold->dateTime->TotalSeconds() - windowStart.TotalSeconds()) / windowLength,
                           hold->duration / windowLength);
    };
    if (const auto* group = dynamic_cast<const pmProcessAssertionGroup*>(&assertion)) {
        for (const pmProcessAssertionRef& hold : group->item)
            addOne(hold.get());
    } else {
        addOne(&assertion);
    }
    assertionPeriods.insert(assertionPeriods.end(), added.begin(), added.end());
}

std::vector<QRectF> processAssertionView::timeBarRectangles(const std::vector<period>& periods, double width,
                                                            double height)
{
    std::vector<QRectF> rectangles;
    for (const auto& [left, length] : periods) {
        // On a 296-wide bar, (0.25, 0.5) gives x 74 and width 148, while a period of -0.1 and 0.5
        // is pulled from -29.6 to 0.
        double x = width * left;
        double w = width * length;
        if (w < 4)
            w = 4;
        if (x < 0)
            x = 0;
        // A period of (0.99, 0.001) is widened to 4 at x 293.04 and runs past 296, so it moves
        // left to start at 292.
        if (x + w > width)
            x = width - w;
        rectangles.emplace_back(x, 0, w, height);
    }
    return rectangles;
}

void processAssertionView::visualMap_Paint(fw::Graphics& g)
{
    // The system orange of the appearance the row is drawn in.
    const QColor orange = isDarkPalette(palette()) ? QColor(255, 159, 10) : QColor(255, 149, 0);
    g.setDrawingColor(fw::Color::fromQColor(orange));
    for (const QRectF& each : timeBarRectangles(assertionPeriods, g.Width(), g.Height()))
        g.FillRect(each.x(), each.y(), each.width(), each.height());
}
