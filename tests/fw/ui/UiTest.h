#pragma once
// Helpers shared by the widget tests.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace uitest {

// Saves what the widget shows under the build folder, for a person to look at.
inline bool saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    return widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// True when the pixel differs from the background it was drawn on.
inline bool inked(const QImage& image, int x, int y, QColor background = Qt::white)
{
    return image.pixelColor(x, y) != background;
}

}
