/*
 * Builds the about window's controls at fixed places. On Open it fills them from the bundle's info
 * dictionary and the credits file, sizes each text to its content, stacks the texts in the content
 * area and grows the window when they do not fit. The version label shows rich text built from
 * versionLine_ and architecture_, and that text is rebuilt when the palette changes. A file-level
 * menu item pointer, shared by every instance, sends the About command to the implicit instance
 * through menuItemAction. When animations are in use, Open starts the zoom of the three layers,
 * and CancelClose holds the close so the window can fade while the icon grows.
 */
#include "about/KLLargeAboutBox.h"

#include "bridge/AppKitImages.h"
#include "bridge/HostValue.h"
#include "bridge/nsSystem.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/animation/NSWindowCloseAnimation.h"
#include "controls/dressing/KLWallpaperConcealer.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "fw/DialogRequest.h"
#include "fw/Text.h"
#include "fw/ui/Application.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/SystemFonts.h"
#include "fw/ui/TextArea.h"
#include "kit/KIVFolders.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVControls.h"
#include "kit/ui/KIVTextViews.h"
#include "kit/ui/MainMenuBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>
#include <QWindow>
#include <stdexcept>

namespace {

// The menu handler lambda reads this when it is called, so a later setMenuItem changes which item
// menuItemAction receives.
fw::MenuItem* aboutMenuItemStore = nullptr;

// The edge the icon grows to in CancelClose; in the 600-wide window its left becomes (600 - 512) /
// 2 = 44.
constexpr int kAboutIconGrownSize = 512;
constexpr int kAboutTextGap = 6;
// Added to the texts' total height; if the sum exceeds contentHeight(), arrangeTexts grows the
// window by the difference.
constexpr int kAboutWindowMargin = 40;
// The inset of the credits' text, so that it lines up with the labels above it.
constexpr double kAboutCreditsInset = 6;

// The system font at a size given in the system's points (its regular size is 13).
QFont aboutSystemFont(double points)
{
    QFont font = QApplication::font();
    // A font set in pixels reports no point size, so its pixel size is scaled instead; 13 px asked
    // at 29 points gives int(13 * 29 / 13 + 0.5) = 29 px, and max keeps at least one pixel.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * points / 13.0);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * points / 13.0 + 0.5)));
    return font;
}

QString aboutBundleText(const QString& key)
{
    return ns::hostValue(ns::Bundle::mainBundle()->objectForInfoDictionaryKey(key)).toString();
}

QString aboutHexColor(const QColor& color)
{
    // The #rrggbb form drops alpha; it feeds the CSS colour in showVersionLine.
    return color.name(QColor::HexRgb);
}

// A colour halfway to the background, standing for the secondary label colour.
QColor aboutSecondaryColor(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    // Each channel is the integer mean; black text on a white window gives (127, 127, 127).
    return QColor((text.red() + back.red()) / 2, (text.green() + back.green()) / 2, (text.blue() + back.blue()) / 2);
}

}

KLLargeAboutBox::KLLargeAboutBox()
{
    // Layout sets the menu bar before sizing, so contentOrigin() already includes it when the
    // fixed size is computed.
    Layout();
    CreateControls();
}

void KLLargeAboutBox::Layout()
{
    setMenuBar(&MainMenuBar::instance());
    setWindowTitle(QStringLiteral("Untitled"));
    // A close button only; the window keeps its size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The content origin's y is added so the area below the menu bar is exactly kHeight tall;
    // contentHeight() subtracts it back.
    setFixedSize(kWidth, kHeight + contentOrigin().y());
}

void KLLargeAboutBox::CreateControls()
{
    _CreateControls0();
}

void KLLargeAboutBox::_CreateControls0()
{
    auto* name = new fw::Label(this);
    name->setObjectName(QStringLiteral("appName"));
    name->setBounds(274, 66, 306, 40);
    name->setFont(aboutSystemFont(29));
    name->setText(QStringLiteral("App Name"));
    mappName = name;

    auto* version = new fw::Label(this);
    version->setObjectName(QStringLiteral("appVersion"));
    version->setBounds(274, 108, 306, 20);
    version->setFont(fw::smallSystemFont());
    version->setText(QStringLiteral("Version"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mappVersion = version;

    auto* copyright = new fw::Label(this);
    copyright->setObjectName(QStringLiteral("appCopyright"));
    copyright->setBounds(274, 270, 306, 34);
    copyright->setFont(aboutSystemFont(10));
    copyright->setWordWrap(true);
    copyright->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    copyright->setText(QStringLiteral("Copyright"));
    mappCopyright = copyright;

    auto* area = new fw::TextArea(this);
    area->setObjectName(QStringLiteral("credits"));
    area->setBounds(268, 158, 318, 100);
    area->setReadOnly(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setTabChangesFocus(true);
    // The area's Open event runs credits_Open on that same area.
    area->OpenHandler = [this, area] { credits_Open(*area); };
    mcredits = area;

    auto* well = new fw::ImageWell(this);
    well->setObjectName(QStringLiteral("appIcon"));
    well->setBounds(79, 79, 128, 128);
    well->OpenHandler = [this, well] { appIcon_Open(*well); };
    mappIcon = well;

    auto* concealer = new KLWallpaperConcealer(this);
    concealer->setObjectName(QStringLiteral("KLWC"));
    concealer->disable = false;
    concealer->setForceForThisWindow(false);
    concealer->isBlockingWallpaperTinting = false;
    mKLWC = concealer;

    auto* fade = new NSWindowCloseAnimation(this);
    fade->setObjectName(QStringLiteral("closeAnimation"));
    mcloseAnimation = fade;

    for (int index = 0; index < kLayerCount; ++index) {
        auto* layer = new zLayer(this, index);
        layer->setObjectName(QStringLiteral("zLayer"));
        // Layers sit diagonally at 12, 32 and 52, each 25 pixels square.
        const int place = 12 + 20 * index;
        layer->setBounds(place, place, 25, 25);
        mzLayer[std::size_t(index)] = layer;
    }
}

welcome_zLayerView* KLLargeAboutBox::zLayerAt(int index) const
{
    // QPointer clears itself when its widget is deleted, so a destroyed layer is rejected like a
    // bad index.
    if (index < 0 || index >= kLayerCount || !mzLayer[std::size_t(index)])
        throw std::out_of_range("KLLargeAboutBox has no zLayer " + std::to_string(index));
    return mzLayer[std::size_t(index)].data();
}

KLLargeAboutBox* KLLargeAboutBox::instance()
{
    return fw::Window::implicitInstance<KLLargeAboutBox>();
}

fw::MenuItem* KLLargeAboutBox::menuItem()
{
    return aboutMenuItemStore;
}

void KLLargeAboutBox::setMenuItem(fw::MenuItem* item)
{
    // Stored before the null check, so a null argument clears the shared item and then throws.
    aboutMenuItemStore = item;
    if (!item)
        throw std::invalid_argument("KLLargeAboutBox.menuItem needs a menu item");
    item->setText(QStringLiteral("About ") + KIV::infoLocalizedAppName(kit::application()));
    // Registered with the application, so the item serves whichever window is in front.
    if (fw::Application* application = fw::Application::instance())
        application->AddMenuHandler(item->Name(), [] { return menuItemAction(aboutMenuItemStore); });
}

bool KLLargeAboutBox::menuItemAction(fw::MenuItem* item)
{
    (void)item;
    // The item is ignored; instance() gives the open window or a new hidden one, which is then
    // shown and brought forward.
    KLLargeAboutBox* window = instance();
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

QString KLLargeAboutBox::versionText(const QString& shortVersion, const QString& build)
{
    // "1.2" and "45" give "Version 1.2 (45)"; an empty short version gives "Version 45".
    const QString version = shortVersion.isEmpty() ? build : shortVersion + QStringLiteral(" (") + build + u')';
    return QStringLiteral("Version ") + version;
}

QFileInfo KLLargeAboutBox::creditsFile(const QFileInfo& resources)
{
    const QDir folder(resources.filePath());
    QFileInfo file;
    // Qt reads no RTF: an HTML page stands in for the system's rich text documents.
    for (const char* name : {"Credits.rtfd", "Credits.rtf", "Credits.html"}) {
        // Candidates are tried in order, and the first that exists is returned.
        file = QFileInfo(folder.filePath(QString::fromLatin1(name)));
        if (file.exists())
            return file;
    }
    // With no match, this is the Credits.html path, which does not exist; readCredits tests
    // exists() before using it.
    return file;
}

int KLLargeAboutBox::contentHeight() const
{
    return height() - contentOrigin().y();
}

void KLLargeAboutBox::AddMenuHandlers()
{
    AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

void KLLargeAboutBox::appIcon_Open(fw::ImageWell& well)
{
    // The window's appearance is read once, here: a later change keeps the picture.
    const bool dark = KIV::isDark(*this);
    QImage image;
    // Without animations it uses the application's window icon at 128 points, scaled by the pixel
    // ratio, and falls back to the named application icon; with animations it uses the splash
    // picture for the appearance.
    if (!KIV::animationUse()) {
        const QIcon icon = QApplication::windowIcon();
        if (!icon.isNull())
            image = icon.pixmap(QSize(128, 128), devicePixelRatioF()).toImage();
        else if (auto named = AppKit::NSImage_withName(QStringLiteral("NSApplicationIcon")))
            image = named->image();
    } else {
        const QString name = dark ? QStringLiteral("splashScreen_iMac_dark_128") : QStringLiteral("splashScreen_iMac_light_128");
        if (auto named = AppKit::NSImage_withName(name))
            image = named->image();
    }
    // Only a dark appearance gets the soft white glow around the picture.
    if (dark) {
        auto* shadow = new QGraphicsDropShadowEffect(&well);
        shadow->setOffset(0, 0);
        shadow->setBlurRadius(30);
        // The tertiary label colour of a dark appearance.
        shadow->setColor(QColor(255, 255, 255, 64));
        well.setGraphicsEffect(shadow);
    }
    well.setImage(image);
}

void KLLargeAboutBox::credits_Open(fw::TextArea& area)
{
    // No background of its own: the window's shows through behind the credits.
    area.viewport()->setAutoFillBackground(false);
    area.setAutoFillBackground(false);
    area.setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // A zero document margin leaves the side inset to readCredits' frame margins.
    area.document()->setDocumentMargin(0);
}

void KLLargeAboutBox::animateTheIcon()
{
    // zLayerAt throws if any layer is gone, so the zoom never starts on a partial set.
    std::vector<welcome_zLayerView*> layers;
    for (int index = 0; index < kLayerCount; ++index)
        layers.push_back(zLayerAt(index));
    // Acts as a toggle: a running zoom is stopped and the flag cleared instead of a second zoom
    // starting.
    if (isAnimatingTheIcon) {
        welcome_zLayerView::stopZoom(layers);
        isAnimatingTheIcon = false;
        return;
    }
    welcome_zLayerView::playZoom(layers, QVariant::fromValue(zoomStartRect()), QVariant::fromValue(zoomEndRect()),
                                 kZoomSeconds);
    isAnimatingTheIcon = true;
}

void KLLargeAboutBox::showVersionLine()
{
    // Two runs in two colours; both texts come from the bundle and the build, so they
    // are escaped, and blanks are kept as they are.
    const QString html = QStringLiteral("<span style=\"white-space:pre; color:%1\">%2</span>"
                                        "<span style=\"white-space:pre; color:%3\">%4</span>")
                             .arg(aboutHexColor(palette().color(QPalette::WindowText)), versionLine_.toHtmlEscaped(),
                                  aboutHexColor(aboutSecondaryColor(palette())),
                                  (QStringLiteral(" - ") + architecture_).toHtmlEscaped());
    // Rich text format is needed for the two coloured spans to render rather than show as markup.
    appVersion()->setTextFormat(Qt::RichText);
    // The framework label keeps its own text; only the shown text changes.
    appVersion()->QLabel::setText(html);
}

void KLLargeAboutBox::readCredits()
{
    const QFileInfo file = creditsFile(KIV::folderResources(kit::application()));
    // With no credits file the credits area keeps whatever text it already holds.
    if (!file.exists())
        return;
    fw::TextArea& area = *credits();
    // The load and the frame change are bracketed by beginEditing and endEditing.
    KIV::beginEditing(area);
    bool read = false;
    // Only an .html file is loaded; an .rtfd or .rtf found first leaves read false, so the dialog
    // names that file.
    if (fw::eq(file.suffix(), QStringLiteral("html"))) {
        QFile page(file.filePath());
        if (page.open(QIODevice::ReadOnly)) {
            area.setHtml(QString::fromUtf8(page.readAll()));
            read = true;
        }
    }
    if (!read) {
        fw::DialogRequest request;
        request.message = QStringLiteral("Unable to open the file \"") + file.fileName() + QStringLiteral("\".");
        fw::DialogHost::run(request);
    }
    // Loading a page resets the document's frame: inset its sides again.
    QTextFrameFormat frame = area.document()->rootFrame()->frameFormat();
    frame.setLeftMargin(kAboutCreditsInset);
    frame.setRightMargin(kAboutCreditsInset);
    area.document()->rootFrame()->setFrameFormat(frame);
    KIV::endEditing(area);
}

void KLLargeAboutBox::arrangeTexts()
{
    // A hidden area lays out its viewport only when resized; measure at its real width.
    fw::TextArea& area = *credits();
    // A resize is sent by hand so the viewport lays out at the area's width before the content is
    // measured.
    if (area.testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent resize(area.size(), QSize());
        QCoreApplication::sendEvent(&area, &resize);
    }
    // Each text gets its content height plus 4 pixels.
    appName()->setHeight(int(KIV::contentHeight(*appName())) + 4);
    appVersion()->setHeight(int(KIV::contentHeight(*appVersion())) + 4);
    area.setHeight(int(KIV::contentSize(area).height()) + 4);
    appCopyright()->setHeight(int(KIV::contentHeight(*appCopyright())) + 4);

    // With the built heights 40 + 20 + 6 + 100 + 6 + 34 = 206, adding 40 gives 246, which is
    // within 324, so the window keeps its size.
    const double total = appName()->Height() + appVersion()->Height() + kAboutTextGap + area.Height() + kAboutTextGap
                         + appCopyright()->Height();
    if (total + kAboutWindowMargin > contentHeight())
        setFixedSize(kWidth, int(total + kAboutWindowMargin) + contentOrigin().y());
    // The block is centred vertically: (324 - 206) / 2 = 59 for the example above; each later text
    // sits under the one before it.
    appName()->setTop(int((contentHeight() - total) / 2));
    appVersion()->setTop(appName()->Top() + appName()->Height());
    area.setTop(appVersion()->Top() + appVersion()->Height() + kAboutTextGap);
    appCopyright()->setTop(area.Top() + area.Height() + kAboutTextGap);
}

void KLLargeAboutBox::Open()
{
    // The window manager draws the title bar: it stays as it is, and dragging the
    // background moves the window (mousePressEvent).
    const kit::ApplicationInfo& app = kit::application();
    const QString name = KIV::infoLocalizedAppName(app);
    setWindowTitle(QStringLiteral("About ") + name);
    appCopyright()->setText(aboutBundleText(QStringLiteral("NSHumanReadableCopyright")));
    appName()->setText(name);
    versionLine_ = versionText(aboutBundleText(QStringLiteral("CFBundleShortVersionString")),
                               aboutBundleText(QStringLiteral("CFBundleVersion")));
    architecture_ = KIV::infoArchitecture(app, true);
    // The texts are set before arrangeTexts, because their heights are measured from their
    // content.
    showVersionLine();
    readCredits();
    arrangeTexts();

    // The window is centred on the screen of the window that was active at opening, else on the
    // primary screen.
    QWidget* opener = QApplication::activeWindow();
    QScreen* screen = opener ? opener->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect placed = frameGeometry();
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }

    if (KIV::animationUse())
        animateTheIcon();
}

void KLLargeAboutBox::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    // Pinstripes are drawn only when the textured window background is on.
    if (KIV::windowBackgroundUseTexture)
        NCWindowBackgroundManager::drawPinStripes(*this, g);
}

bool KLLargeAboutBox::CancelClose(bool appQuitting)
{
    NSWindowCloseAnimation* fade = closeAnimation();
    // Returning false lets the close go ahead at once when quitting, when there is no fade or when
    // the fade declines to run.
    if (appQuitting || !fade || !fade->shouldAnimate())
        return false;
    fade->animate();
    {
        // The picture grows to four times its size, centred, while the window fades.
        KLControlAnimator animator(QStringLiteral("KLLargeAboutBox.CancelClose"));
        fw::ImageWell* well = appIcon();
        // The brace ends the animator's scope, which moves the registered well from its frame now
        // to the one set inside.
        animator.register_(well, 0);
        well->setWidth(kAboutIconGrownSize);
        well->setHeight(kAboutIconGrownSize);
        well->setLeft(int((kWidth - well->Width()) / 2.0));
        well->setTop(int((contentHeight() - well->Height()) / 2.0));
    }
    // True holds the close while the fade and the icon growth run.
    return true;
}

bool KLLargeAboutBox::KeyDown(const QString& key)
{
    // Character code 27 is Escape; an empty key string falls through as unhandled.
    if (!key.isEmpty() && key.at(0).unicode() == 27) {
        close();
        return true;
    }
    return false;
}

bool KLLargeAboutBox::_FileClose_Action()
{
    close();
    return true;
}

void KLLargeAboutBox::mousePressEvent(QMouseEvent* event)
{
    // A left press on the background hands the drag to the window manager; if startSystemMove
    // fails, the base class handles the press.
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    fw::Window::mousePressEvent(event);
}

void KLLargeAboutBox::changeEvent(QEvent* event)
{
    fw::Window::changeEvent(event);
    // The rebuild is skipped until the version label exists and Open has set versionLine_, since
    // palette changes can arrive earlier.
    if (event->type() == QEvent::PaletteChange && appVersion() && !versionLine_.isEmpty())
        showVersionLine();
}
