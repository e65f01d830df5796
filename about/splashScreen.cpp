// The welcome window's navigation: Next and Prev with the page slide, what each page
// loads as it becomes current, Close with its confirmation, and the window's events.
#include "about/splashScreen.h"

#include "bridge/AppKitImages.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "fw/DialogRequest.h"
#include "fw/ui/DialogHost.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVControls.h"
#include "kit/ui/KIVDrawing.h"

QString splashScreen::screenshotName(int page)
{
    switch (page) {
    case 1:
        return QStringLiteral("welcome_calendar");
    case 2:
        return QStringLiteral("welcome_sidebar");
    case 3:
        return QStringLiteral("welcome_sleepCheck");
    case 4:
        return QStringLiteral("welcome_settings");
    case 5:
        return QStringLiteral("welcome_overview_350w");
    default:
        return {};
    }
}

fw::ImageWell* splashScreen::screenshotWell(int page) const
{
    switch (page) {
    case 1:
        return mcalendarScreenShot;
    case 2:
        return msideBarscreenshot;
    case 3:
        return msleepCheckScreenShot;
    case 4:
        return msettingsScreenshot;
    case 5:
        return moverviewScreenshot;
    default:
        return nullptr;
    }
}

void splashScreen::nextButton_Action(fw::PushButton& sender)
{
    (void)sender;
    prepareAnimation(true);
    PagePanel1().setValue(PagePanel1().Value() + 1);
    animate(true);
}

void splashScreen::prevButton_Action(fw::PushButton& sender)
{
    (void)sender;
    prepareAnimation(false);
    PagePanel1().setValue(PagePanel1().Value() - 1);
    animate(false);
}

void splashScreen::PagePanel1_Change(splashScreenPagePanel& sender)
{
    const int page = sender.Value();
    // The last page is the panel's, never a constant.
    nextButton().setEnabled(page < sender.PanelCount() - 1);
    prevButton().setEnabled(page > 0);
    if (page == 0) {
        if (KIV::animationUse() && !isAnimatingTheIcon_)
            animateTheIcon();
    } else if (fw::ImageWell* well = screenshotWell(page)) {
        // Loaded on every arrival and kept when the page is left.
        const ns::Ref<ns::Image> image = AppKit::NSImage_withName(screenshotName(page));
        well->setImage(image ? image->image() : QImage());
    }
    // A zoom that runs stops whatever the animation setting says now.
    if (page != 0 && isAnimatingTheIcon_)
        animateTheIcon();
}

void splashScreen::skipButton_Action(fw::PushButton& sender)
{
    const splashScreenPagePanel& panel = PagePanel1();
    if (panel.Value() < panel.PanelCount() - 1 && askToSkip) {
        fw::DialogRequest request;
        request.message = QStringLiteral("Are you sure you wish to skip the welcome window?");
        request.explanation = QStringLiteral(
            "You can return to it at any time, by selecting \"Show Welcome Screen\" from the \"Help\" menu.");
        request.cancelCaption = QStringLiteral("Don't Skip");
        request.actionCaption = QStringLiteral("Skip Welcome");
        request.within = sender.window();
        if (fw::DialogHost::run(request).button == fw::DialogButton::Cancel)
            return;
    }
    close();
}

void splashScreen::prepareAnimation(bool forward)
{
    if (!KIV::animationUse())
        return;
    splashScreenPagePanel& panel = PagePanel1();
    contentCacheCanvas& canvas = contentCacheCanvas1();
    const ns::Ref<ns::Image> picture = KIV::copyViewAsCGImage(panel);
    canvas.setCachedImage(picture.get());
    canvas.setBounds(panel.Left(), panel.Top(), panel.Width(), panel.Height());
    // The new page waits beside the snapshot, on the side it comes in from.
    panel.setLeft(forward ? int(KIV::right(canvas)) : -panel.Width());
}

void splashScreen::animate(bool forward)
{
    if (!KIV::animationUse())
        return;
    splashScreenPagePanel& panel = PagePanel1();
    contentCacheCanvas& canvas = contentCacheCanvas1();
    // The animator moves both from where they are now to where they are put below, once
    // it goes out of scope.
    KLControlAnimator animator(QStringLiteral("splashScreen.animate"));
    animator.register_(&canvas, 0);
    animator.register_(&panel, 0);
    panel.setLeft(0);
    canvas.setLeft(forward ? -canvas.Width() : int(KIV::right(panel)));
}

void splashScreen::Open()
{
    if (KIV::animationUse())
        animateTheIcon();
}

void splashScreen::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    if (NCWindowBackgroundManager::mode > 0)
        NCWBM().drawWindowBackground(*this, g);
}

bool splashScreen::KeyDown(const QString& key)
{
    if (key == QChar(27)) {
        skipButton().click();
        return true;
    }
    if (key == QChar(13) && nextButton().isEnabled()) {
        nextButton().click();
        return true;
    }
    return false;
}
