/*
 * Scales the application font by 11/13 in whichever unit it is sized.
 */
#include "fw/ui/SystemFonts.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace fw {

QFont smallSystemFont()
{
    QFont font = QGuiApplication::font();
    // 13 points become 11; 12 pixels round to 10.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 11 / 13);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * 11.0 / 13))));
    return font;
}

}
