#pragma once
// Texts the calendar draws at fixed places (hour labels, day-column captions), measured
// once so that painting can centre them without measuring again.
#include "tracking/items/shChartItem.h"

class shChartLabel : public shChartStaticItem {
public:
    shChartLabel(const QString& caption, const QString& fontName, double fontSize);

    QString caption;
    double captionWidth = 0;
    double fontSize = 13;
    bool bold = false;
    // Added to a line's y, gives the baseline that centres the caption on that line.
    double verticalCenterOffset = 0;
    // Empty for the system font.
    QString fontName;

    // Measures again after a change of caption, font or bold.
    virtual void update();

protected:
    shChartLabel() = default;
};

class shChartColumnLabel : public shChartLabel {
public:
    shChartColumnLabel(const QString& caption, const QString& fontName, double fontSize);

    // For narrow columns: the first three characters of the caption.
    QString shortCaption;
    double shortCaptionWidth = 0;
    bool weekendDay = false;

    void update() override;
};
