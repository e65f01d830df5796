/*
 * Provides the status area. shared() hands out a bar installed through install(), and otherwise a
 * tray bar built on first use, whose items each wrap one QSystemTrayIcon. Template images are
 * tinted with the palette's window text colour before they become the tray icon.
 */
#include "statusbar/systemStatusBar.h"

#include "bridge/AppKitImages.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSystemTrayIcon>

namespace {

// Not owned; set and cleared only by install().
systemStatusBar* installedStatusBar = nullptr;

// A template image is a shape: drawn in the text colour of the application's palette.
QImage trayImageFor(const QImage& image)
{
    if (image.isNull() || !AppKit::isTemplateImage(image))
        return image;
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    // SourceIn keeps the image's alpha and replaces every colour with the fill, so the shape's
    // outline and soft edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), QApplication::palette().color(QPalette::WindowText));
    return tinted;
}

class trayStatusItem : public systemStatusItem {
public:
    trayStatusItem()
    {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason why) {
            // Any activation except a context request counts as a click, a double click included.
            // Nothing happens while clicked is empty.
            if (why != QSystemTrayIcon::Context && clicked)
                clicked();
        });
        // The item is shown as soon as it is made.
        icon_.show();
    }

    void setImage(const QImage& image) override { icon_.setIcon(QIcon(QPixmap::fromImage(trayImageFor(image)))); }
    void setTitle(const QString& title) override { icon_.setToolTip(title); }
    void setVisible(bool visible) override { icon_.setVisible(visible); }
    bool isVisible() const override { return icon_.isVisible(); }
    void setMenu(QMenu* menu) override { icon_.setContextMenu(menu); }

private:
    QSystemTrayIcon icon_;
};

class trayStatusBar : public systemStatusBar {
public:
    std::unique_ptr<systemStatusItem> statusItemWithLength(double length) override
    {
        // Every item of the tray is square.
        (void)length;
        // Without a tray there is no item, and callers get nullptr.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return nullptr;
        return std::make_unique<trayStatusItem>();
    }
};

}

systemStatusBar& systemStatusBar::shared()
{
    if (installedStatusBar)
        return *installedStatusBar;
    // Made on the first call that finds no installed bar, and kept for the rest of the program.
    static trayStatusBar tray;
    return tray;
}

void systemStatusBar::install(systemStatusBar* bar)
{
    installedStatusBar = bar;
}
