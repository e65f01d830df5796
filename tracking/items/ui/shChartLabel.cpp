/*
 * Measures the calendar's fixed texts once, on a small picture kept for each label class, so
 * painting can centre them without measuring again. Each constructor stores the trimmed caption
 * and font, then calls update, which sets font, size and, for plain labels, bold on that picture's
 * graphics and records the caption's width and baseline offset; column labels also measure their
 * three-character short caption.
 */
#include "tracking/items/ui/shChartLabel.h"

#include "fw/ui/Graphics.h"
#include "fw/ui/Picture.h"

namespace {

// Each class measures on its own small picture, made on first use and kept for the run.
fw::Graphics& measuringGraphics(bool columnLabel)
{
    static fw::Picture labelPicture(10, 10);
    static fw::Picture columnPicture(10, 10);
    return columnLabel ? columnPicture.graphics() : labelPicture.graphics();
}

QString measuringFont(const QString& fontName)
{
    return fontName.isEmpty() ? QStringLiteral("System") : fontName;
}

}  // namespace

shChartLabel::shChartLabel(const QString& caption, const QString& fontName, double fontSize)
    : caption(caption.trimmed()), fontSize(fontSize), fontName(fontName)
{
    update();
}

void shChartLabel::update()
{
    fw::Graphics& g = measuringGraphics(false);
    g.setTextFont(measuringFont(fontName));
    g.setTextSize(fontSize);
    g.setBold(bold);
    captionWidth = g.TextWidth(caption);
    // With an ascent of 12 and a text height of 16, the offset is 4.
    verticalCenterOffset = g.FontAscent() - g.TextHeight() / 2;
}

shChartColumnLabel::shChartColumnLabel(const QString& caption, const QString& fontName, double fontSize)
{
    this->caption = caption.trimmed();
    shortCaption = this->caption.left(3);
    this->fontName = fontName;
    this->fontSize = fontSize;
    // This runs shChartColumnLabel::update, because the object already has the derived type here.
    update();
}

void shChartColumnLabel::update()
{
    // Column captions are never bold.
    fw::Graphics& g = measuringGraphics(true);
    g.setTextFont(measuringFont(fontName));
    g.setTextSize(fontSize);
    captionWidth = g.TextWidth(caption);
    verticalCenterOffset = g.FontAscent() - g.TextHeight() / 2;
    shortCaptionWidth = g.TextWidth(shortCaption);
}
