// The first page's picture and its zoom: the picture for the window's appearance (or the
// application's icon while animations are off) and three "Z" layers that keep rising
// out of it, a third of a cycle apart.
#include "about/splashScreen.h"

#include "bridge/AppKitImages.h"
#include "bridge/FoundationTypes.h"
#include "history/calendar/calendarSystemColors.h"
#include "kit/ui/KIVAppearance.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QIcon>

namespace {

constexpr int kWelcomeIconPoints = 128;

QImage welcomeApplicationIcon()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(QSize(kWelcomeIconPoints, kWelcomeIconPoints), 2.0).toImage();
    const ns::Ref<ns::Image> named = AppKit::NSImage_withName(QStringLiteral("NSApplicationIcon"));
    return named ? named->image() : QImage();
}

}

void splashScreen::introAppIcon_Open(fw::ImageWell& sender)
{
    const bool animated = KIV::animationUse();
    const bool dark = KIV::isDark(*this);
    QImage image;
    if (!animated) {
        image = welcomeApplicationIcon();
    } else {
        const ns::Ref<ns::Image> picture = AppKit::NSImage_withName(
            dark ? QStringLiteral("splashScreen_iMac_dark_128") : QStringLiteral("splashScreen_iMac_light_128"));
        if (picture)
            image = picture->image();
    }
    if (dark) {
        // A soft glow that lifts the picture off a dark background.
        auto* shadow = new QGraphicsDropShadowEffect(&sender);
        shadow->setOffset(0, 0);
        shadow->setBlurRadius(30);
        shadow->setColor(calendarSystemColors::named(QStringLiteral("tertiaryLabelColor"), true));
        sender.setGraphicsEffect(shadow);
    }
    sender.setImage(image);
}

void splashScreen::animateTheIcon()
{
    const std::vector<welcome_zLayerView*> layers(mzLayer.begin(), mzLayer.end());
    if (isAnimatingTheIcon_) {
        welcome_zLayerView::stopZoom(layers);
        isAnimatingTheIcon_ = false;
        return;
    }
    welcome_zLayerView::playZoom(layers, QVariant::fromValue(Foundation::NSMakeRect(239, 107, 25, 25)),
                                 QVariant::fromValue(Foundation::NSMakeRect(330, 1, 65, 65)), 3.0);
    isAnimatingTheIcon_ = true;
}
