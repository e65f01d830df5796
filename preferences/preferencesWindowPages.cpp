// The preferences window's toolbar and page switching: the slide of the old page's
// picture and the new page, the window's height following each page's marker, and the
// toolbar's images.
#include "preferences/preferencesWindow.h"

#include "bridge/AppKitImages.h"
#include "bridge/nsSystem.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVControls.h"
#include "kit/ui/KIVDrawing.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "preferences/preferencesToolbar.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

namespace {

// Switches the preferences window's pages from its toolbar and sets the toolbar's icons.
// toolie_Action finds the clicked item's index, presses that item and, unless its page is already
// shown, switches the page panel. With animation off it only switches pages and resizes the
// window. With animation on, it copies the current page into the content cache canvas laid over
// the panel, starts the panel off to one side and lets the two slide past each other. Either way,
// the content height becomes the new page's marker top plus 8, and lastButtonIndex keeps the last
// page to pick the slide direction.
QIcon preferencesToolbarIcon(const ns::Ref<ns::Image>& image)
{
    return image ? QIcon(QPixmap::fromImage(image->image())) : QIcon();
}

// An image resource of the system's type icons bundle; nothing where it is missing.
ns::Ref<ns::Image> coreTypesImage(const QString& resource)
{
    // A missing bundle gives no image rather than a failure.
    const ns::Ref<ns::Bundle> bundle = ns::Bundle::withPath(QStringLiteral("/System/Library/CoreServices/CoreTypes.bundle"));
    if (!bundle)
        return nullptr;
    const QString base = bundle->resourcePath() + u'/' + resource;
    // Tries the name as given, then with .icns, then with .png, and takes the first that loads.
    for (const QString& file : {base, base + QStringLiteral(".icns"), base + QStringLiteral(".png")})
        if (auto image = AppKit::NSImage_withPath(file))
            return image;
    return nullptr;
}

}

int preferencesWindow::pageHeight(int page) const
{
    // The hidden marker's top plus 8, so a marker at 314 gives 322.
    return panelHeightIndicatorAt(page).Top() + 8;
}

int preferencesWindow::contentHeight() const
{
    return height() - contentOrigin().y();
}

void preferencesWindow::setContentHeight(int height)
{
    resize(width(), contentOrigin().y() + height);
}

void preferencesWindow::toolie_Action(QAction* item)
{
    // An item that is not in the toolbar leaves k at 0, the first page.
    int k = 0;
    for (int index = 0; index < toolie().Count(); ++index)
        if (toolie().Item(index) == item)
            k = index;
    toolie().setPressed(k);
    preferencesPagePanel& panel = PagePanel1();
    // Clicking the page already shown changes nothing beyond the pressed state.
    if (panel.Value() == k)
        return;

    const int h = pageHeight(k);
    if (!KIV::animationUse()) {
        // Without the slide the window still takes the page's height, so no page is cut.
        panel.setValue(k);
        if (contentHeight() != h)
            setContentHeight(h);
        lastButtonIndex = k;
        return;
    }

    contentCacheCanvas& canvas = contentCacheCanvas1();
    const ns::Ref<ns::Image> picture = KIV::copyViewAsCGImage(panel);
    canvas.setCachedImage(picture.get());
    canvas.setBounds(panel.Left(), panel.Top(), panel.Width(), panel.Height());
    canvas.raise();

    // Moving to a later page, the panel enters from the picture's right edge and the picture
    // leaves to the left. Moving back, the panel starts one width to the left and the picture
    // leaves past the panel's right edge.
    const bool forward = lastButtonIndex < k;
    panel.setLeft(forward ? int(KIV::right(canvas)) : -panel.Width());
    {
        KLControlAnimator animator(QStringLiteral("preferencesWindow.toolie.Action"));
        // Both are registered before either gets its end position.
        animator.register_(&canvas, 0);
        animator.register_(&panel, 0);
        panel.setValue(k);
        panel.setLeft(0);
        canvas.setLeft(forward ? -canvas.Width() : int(KIV::right(panel)));
        lastButtonIndex = k;
    }
    // The window takes the new page's height as the slide starts; its top edge stays.
    if (contentHeight() != h)
        setContentHeight(h);

}

void preferencesWindow::updateToolbarIcons()
{
    if (!toolbar()) {
        KIV::log(QStringLiteral("preferencesWindow.updateToolbarIcons Toolbar is NIL"));
        return;
    }
    if (toolie().Count() < 1) {
        KIV::log(QStringLiteral("preferencesWindow.updateToolbarIcons Toolbar item count is less than 1"));
        return;
    }
    std::array<ns::Ref<ns::Image>, 3> images;
    if (KIV::fullColorToolbarIconsShouldUse()) {
        images = {AppKit::NSImage_withName(QStringLiteral("NSImageNamePreferencesGeneral")),
                  coreTypesImage(QStringLiteral("AllMyFiles.icns")), coreTypesImage(QStringLiteral("Notifications"))};
    } else {
        images = {AppKit::systemSymbol(QStringLiteral("gearshape")), AppKit::systemSymbol(QStringLiteral("tray.full")),
                  AppKit::systemSymbol(QStringLiteral("bell.badge"))};
    }
    // Sets at most three icons, and never more than the toolbar has items.
    for (int index = 0; index < 3 && index < toolie().Count(); ++index)
        toolie().Item(index)->setIcon(preferencesToolbarIcon(images[std::size_t(index)]));
}
