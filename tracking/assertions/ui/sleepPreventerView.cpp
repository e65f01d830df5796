/*
 * Builds and drives one row of the sleep check list. The constructor lays out the icon, name,
 * assertion name and action button on a 270 by 44 row and styles the last two; the owner fills the
 * labels, sets details and calls updateLayout. The row watches the button through its own event
 * filter, which turns left-button press and release into hamburgermenu_MouseDown and
 * hamburgermenu_MouseUp. These pause and restart the host window's Timer1 around showMenu, which
 * builds the menu from details and acts on the chosen item.
 */
#include "tracking/assertions/ui/sleepPreventerView.h"

#include "bridge/AppKitImages.h"
#include "fw/Scheduler.h"
#include "fw/Timer.h"
#include "fw/ui/DialogHost.h"
#include "kit/KIVSystem.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/assertions/runningApplication.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

#include <cmath>

namespace {

// The icon's 6 margin, its 32 height and another 6 make the 44 height. The button's right edge at
// 264 leaves 6 at the 270 width.
constexpr int kRowWidth = 270;
constexpr int kRowHeight = 44;

// A picture scaled proportionally into a square of `points`, for menu items and buttons.
QIcon iconOf(const ns::Ref<ns::Image>& image, int points)
{
    if (!image || image->image().isNull())
        return {};
    const qreal ratio = image->image().devicePixelRatio();
    // Scales in device pixels and then restores the ratio, so the icon stays `points` large on
    // screen yet sharp on high-density displays. A null or empty picture gives an empty icon.
    QImage scaled = image->image().scaled(QSize(points, points) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return QIcon(QPixmap::fromImage(scaled));
}

// A menu item's picture: scaled and padded to the kit's menu-item icon size.
QIcon menuIcon(const ns::Ref<ns::Image>& image)
{
    const ns::Ref<ns::Image> padded = AppKit::NSImage_scaleAndPadToSize(image.get(), 0, 0);
    return padded ? QIcon(QPixmap::fromImage(padded->image())) : QIcon();
}

ns::Ref<ns::Image> namedImage(const char* name)
{
    return pmAssertionManagement::iconFor(
        {pmAssertionManagement::IconRequest::Source::NamedImage, QString::fromLatin1(name), {}});
}

// The application's folder shown in the file manager. The desktop cannot select an item
// in it; a bundle that does not exist here shows nothing.
void revealInFileManager(const ns::URL& bundle)
{
    // The bundle's parent folder: /Applications for /Applications/Name.app.
    const QString folder = QFileInfo(bundle.path()).absolutePath();
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// A background element: its bundle sets "LSUIElement" to the number 1 (text does not count).
bool isBackgroundElement(const runningApplication& app)
{
    const ns::Ref<ns::Object> value = app.objectForInfoDictionaryKey(QStringLiteral("LSUIElement"));
    const auto* number = ns::cast<ns::Number>(value.get());
    return number && number->longLongValue() == 1;
}

} // namespace

sleepPreventerView::sleepPreventerView(QWidget* parent) : fw::ContainerControl(parent)
{
    // The row's size comes first: the children's locks follow it from here.
    QWidget::resize(kRowWidth, kRowHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);

    appIcon_ = new fw::ImageWell(this);
    appIcon_->QWidget::setGeometry(6, 6, 32, 32);
    appIcon_->setLocks(true, true, false, false);

    appName_ = new fw::Label(this);
    // The name starts 8 right of the icon's edge (6 + 32) and stops at 234, clear of the button at
    // 240. The assertion name below it may run to 262.
    appName_->QWidget::setGeometry(46, 4, 188, 20);
    appName_->setLocks(true, true, true, false);
    appName_->setText(QStringLiteral("Untitled"));
    // The name cannot be selected, while the assertion name below may be selected with the mouse.
    appName_->setTextInteractionFlags(Qt::NoTextInteraction);

    assertionName_ = new fw::Label(this);
    assertionName_->QWidget::setGeometry(46, 20, 216, 20);
    assertionName_->setLocks(true, true, true, false);
    assertionName_->setText(QStringLiteral("Untitled"));
    QFont small = assertionName_->font();
    // Two points smaller than the label's default font, never below 1 point.
    small.setPointSizeF(std::max(1.0, small.pointSizeF() - 2));
    assertionName_->setFont(small);
    assertionName_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    hamburgermenu_ = new fw::PushButton(this);
    hamburgermenu_->QWidget::setGeometry(240, 3, 24, 20);
    hamburgermenu_->setLocks(false, true, true, false);
    // The row filters the button's mouse events itself; see eventFilter.
    hamburgermenu_->installEventFilter(this);

    setTabOrder(appIcon_, appName_);
    setTabOrder(appName_, assertionName_);
    setTabOrder(assertionName_, hamburgermenu_);

    assertionName_Open();
    hamburgermenu_Open();
}

void sleepPreventerView::assertionName_Open()
{
    // Before Mojave the label keeps its default colour.
    if (!KIV::operatingSystemisAtLeastMojave)
        return;
    // The system's secondary label colour: the text colour, less opaque.
    QPalette palette = assertionName_->palette();
    QColor secondary = palette.color(QPalette::WindowText);
    secondary.setAlphaF(0.55);
    palette.setColor(QPalette::WindowText, secondary);
    assertionName_->setPalette(palette);
}

void sleepPreventerView::hamburgermenu_Open()
{
    hamburgermenu_->setFlat(true);
    hamburgermenu_->setIcon(iconOf(namedImage("NSimageNameActionTemplate"), 16));
    hamburgermenu_->setIconSize(QSize(16, 16));
}

void sleepPreventerView::updateLayout()
{
    // Example: a name at 46 whose preferred width is 120 ends at 166, so a button at 240 moves to
    // 166. A preferred width of 250 ends at 296 and leaves the button at 240.
    const double end = appName_->Left() + appName_->sizeHint().width();
    const int left = static_cast<int>(std::trunc(std::min<double>(hamburgermenu_->Left(), end)));
    hamburgermenu_->setLeft(left);
}

sleepPreventerHost& sleepPreventerView::host() const
{
    return dynamic_cast<sleepPreventerHost&>(*QWidget::window());
}

bool sleepPreventerView::hamburgermenu_MouseDown(int, int)
{
    // Stopping the refresh here keeps the list, and this row with it, from being rebuilt while the
    // button is held and the menu is open.
    host().Timer1().setRunMode(fw::Timer::RunModes::Off);
    return true;
}

bool sleepPreventerView::hamburgermenu_MouseUp(int x, int y)
{
    sleepPreventerHost& window = host();
    // The list is rebuilt again afterwards, also when the menu fails.
    struct RestartTimer {
        sleepPreventerHost& window;
        // The destructor runs on a normal return and during unwinding out of showMenu alike.
        ~RestartTimer() { window.Timer1().setRunMode(fw::Timer::RunModes::Multiple); }
    } restart{window};

    // Strict bounds: a release on the button's outermost edge, or after dragging off it, shows no
    // menu.
    const bool inside = 0 < x && x < hamburgermenu_->width() && 0 < y && y < hamburgermenu_->height();
    if (inside)
        showMenu();
    return true;
}

void sleepPreventerView::showMenu()
{
    // showMenu is called only from hamburgermenu_MouseUp, so the message names that entry point.
    if (!details)
        throw std::logic_error("sleepPreventerView.hamburgermenu_MouseUp: no details");

    QMenu menu(this);
    // app stays null when the stored object is not a runningApplication. Show in Finder is then
    // still offered, but the check after the menu makes any choice do nothing.
    auto* app = ns::cast<runningApplication>(details->app());
    if (details->app()) {
        QAction* reveal = menu.addAction(QStringLiteral("Show in Finder"));
        reveal->setData(kTagShowInFinder);
        reveal->setIcon(menuIcon(namedImage("NSImageNameFollowLinkFreestandingTemplate")));
        menu.addSeparator();
        // Switch to is offered only for a regular activation policy and no LSUIElement set to 1.
        if (app && app->activationPolicy() == runningApplication::Regular && !isBackgroundElement(*app)) {
            QAction* activate = menu.addAction(QStringLiteral("Switch to ") + appName_->text());
            activate->setData(kTagSwitch);
            activate->setIcon(menuIcon(pmAssertionManagement::iconFor(
                {pmAssertionManagement::IconRequest::Source::SystemSymbol, QStringLiteral("arrow.left.arrow.right"),
                 QStringLiteral("Switch icon")})));
        }
    }
    // With no application in details the menu stays empty and none is shown.
    if (menu.isEmpty())
        return;

    // Pops the menu up 8 pixels above the button's top-left corner, in screen coordinates.
    QAction* chosen = fw::DialogHost::popUpMenu(menu, hamburgermenu_->mapToGlobal(QPoint(0, -8)));
    if (!chosen || !app)
        return;
    // Items are told apart by the tag string stored as their data.
    const QString tag = chosen->data().toString();
    if (tag == kTagShowInFinder) {
        if (const ns::Ref<ns::URL> bundle = app->bundleURL())
            revealInFileManager(*bundle);
    } else if (tag == kTagSwitch) {
        app->activateWithOptions(runningApplication::kActivateIgnoringOtherApps);
    }
}

bool sleepPreventerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hamburgermenu_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other mouse buttons go on to the button's own handling.
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint at = mouse->position().toPoint();
        // Qt's event dispatch must not be unwound; a failure goes where every uncaught one goes.
        try {
            if (event->type() == QEvent::MouseButtonPress)
                return hamburgermenu_MouseDown(at.x(), at.y());
            return hamburgermenu_MouseUp(at.x(), at.y());
        } catch (...) {
            fw::reportUnhandledException(std::current_exception());
            // After a failure the event is still consumed, so the button does not act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
