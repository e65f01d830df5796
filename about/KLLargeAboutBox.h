#pragma once
// The about window: beside a large picture, the application's name, its version line
// with the architecture it was built for, the credits of the resources and the bundle's
// copyright. While animations are in use three zoom layers rise over the picture, and
// closing fades the window out while the picture grows.
//
// There is one about window at a time: the application menu's About item shows the
// implicit instance (instance()), which is made afresh after a close. The title bar is
// the window manager's; the window can be dragged by its background, and Escape, the
// close button and File > Close close it.
#include "about/welcome_zLayerView.h"
#include "controls/animation/NSWindowCloseAnimation.h"
#include "controls/dressing/KLWallpaperConcealer.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/TextArea.h"
#include "fw/ui/Window.h"

#include <QFileInfo>
#include <QPointer>
#include <QString>
#include <array>

namespace fw {
class MenuItem;
}

class KLLargeAboutBox : public fw::Window {
    Q_OBJECT

public:
    // The window's zoom layers: the welcome window's layer view under this window's name.
    class zLayer : public welcome_zLayerView {
    public:
        zLayer(QWidget* parent, int index) : welcome_zLayerView(parent, index) {}
    };

    static constexpr int kWidth = 600;
    static constexpr int kHeight = 324;
    static constexpr int kLayerCount = 3;
    // The zoom: one cycle from the start to the end rectangle (window coordinates).
    static constexpr double kZoomSeconds = 3.0;
    static QRectF zoomStartRect() { return QRectF(92, 146, 25, 25); }
    static QRectF zoomEndRect() { return QRectF(183, 40, 65, 65); }

    // Built hidden; create<KLLargeAboutBox>() (or instance()) runs its Open events.
    KLLargeAboutBox();

    // The open about window, or a new one, still hidden.
    static KLLargeAboutBox* instance();

    // The about item of the application menu. Assigning installs it: its caption
    // becomes "About <name>" and choosing it runs menuItemAction. Nil is refused with
    // std::invalid_argument (after it has been stored).
    static fw::MenuItem* menuItem();
    static void setMenuItem(fw::MenuItem* item);
    // Shows the about window, bringing an open one to the front; answers true.
    static bool menuItemAction(fw::MenuItem* item);

    // "Version <short> (<build>)", or with the build alone when there is no short
    // version.
    static QString versionText(const QString& shortVersion, const QString& build);
    // The credits of the resources: "Credits.rtfd", else "Credits.rtf", else
    // "Credits.html" in the folder; the last one looked for when none exists.
    static QFileInfo creditsFile(const QFileInfo& resources);

    fw::Label* appName() const { return mappName; }
    fw::Label* appVersion() const { return mappVersion; }
    fw::Label* appCopyright() const { return mappCopyright; }
    fw::TextArea* credits() const { return mcredits; }
    fw::ImageWell* appIcon() const { return mappIcon; }
    KLWallpaperConcealer* KLWC() const { return mKLWC; }
    NSWindowCloseAnimation* closeAnimation() const { return mcloseAnimation; }
    // The zoom layer of that index (0 to 2).
    welcome_zLayerView* zLayerAt(int index) const;

    // True while the three zoom animations run.
    bool isAnimatingTheIcon = false;
    // Starts the zoom when it is off, stops it (layers stay as drawn last) when it is on.
    void animateTheIcon();

    // The version line as shown: the version, then " - " and the architecture in the
    // secondary text colour.
    QString versionLinePlainText() const { return versionLine_ + QStringLiteral(" - ") + architecture_; }
    // The height of the content area (below the menu bar).
    int contentHeight() const;

    void AddMenuHandlers() override;
    void Open() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    bool CancelClose(bool appQuitting) override;
    bool KeyDown(const QString& key) override;
    virtual bool _FileClose_Action();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void appIcon_Open(fw::ImageWell& well);
    void credits_Open(fw::TextArea& area);
    void showVersionLine();
    void readCredits();
    void arrangeTexts();

    QPointer<fw::Label> mappName;
    QPointer<fw::Label> mappVersion;
    QPointer<fw::Label> mappCopyright;
    QPointer<fw::TextArea> mcredits;
    QPointer<fw::ImageWell> mappIcon;
    QPointer<KLWallpaperConcealer> mKLWC;
    QPointer<NSWindowCloseAnimation> mcloseAnimation;
    std::array<QPointer<zLayer>, kLayerCount> mzLayer;
    QString versionLine_;
    QString architecture_;
};
