/*
 * Runs the mailing-list window. Static helpers keep the launch count and the answered flag in the
 * user defaults, and decide at each launch whether the window is due. The constructor sizes the
 * window and builds its fade, its web view and its close timer. When the view opens it loads the
 * sign-up page under the service's origin, and each navigation the page starts comes to
 * HTMLViewer1_CancelLoad, which turns the page's action links into a deferred close through
 * safeClose. CancelClose holds a close back while the fade runs, and palette changes restyle the
 * loaded page in place.
 */
#include "outreach/joinMailingListWindow.h"

#include "bridge/Foundation.h"
#include "bridge/HostValue.h"
#include "bridge/nsSystem.h"
#include "bridge/nsUserDefaults.h"
#include "controls/animation/NSWindowCloseAnimation.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "fw/Text.h"
#include "fw/ui/Color.h"
#include "fw/ui/Keys.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/MainMenuBar.h"
#include "outreach/WebHtmlView.h"
#include "outreach/signupPage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWebEnginePage>
#include <QScreen>

namespace {

constexpr int kMailingListMaximum = 32000;

ns::UserDefaults& mailingListDefaults()
{
    // The bridge's standard defaults once the kit is set up; the same store before.
    if (ns::UserDefaults* standard = Foundation::NSUserDefaults_standard)
        return *standard;
    return *ns::UserDefaults::standardUserDefaults();
}

}

long long joinMailingListWindow::launchCount()
{
    return mailingListDefaults().integerForKey(kLaunchCountKey);
}

void joinMailingListWindow::setLaunchCount(long long count)
{
    mailingListDefaults().setInteger(count, kLaunchCountKey);
}

bool joinMailingListWindow::hasInteracted()
{
    return mailingListDefaults().boolForKey(kHasInteractedKey);
}

void joinMailingListWindow::setHasInteracted(bool answered)
{
    mailingListDefaults().setBool(answered, kHasInteractedKey);
}

// Read once on first call from the main bundle's Info.plist and trimmed; empty when there is no
// main bundle. The returned reference lets callers replace the cached address for the rest of the
// run.
QString& joinMailingListWindow::signupConfirmURL()
{
    static QString address = [] {
        ns::Bundle* bundle = ns::Bundle::mainBundle();
        return bundle ? ns::hostValue(bundle->objectForInfoDictionaryKey(QStringLiteral("KLMailingListConfirmURL")))
                            .toString()
                            .trimmed()
                      : QString();
    }();
    return address;
}

bool joinMailingListWindow::shouldShow()
{
    // Once the user has answered, launches are no longer counted.
    if (hasInteracted())
        return false;
    // Wraps as the signed 64-bit count it is, never traps.
    const long long count = static_cast<long long>(static_cast<unsigned long long>(launchCount()) + 1U);
    const long long interval = showOnLaunchNumber;
    bool show = false;
    // With the interval of 3, counts 1 and 2 fall below it and counts 3, 6, 9 show. An interval of
    // 0 shows at every count from 0 up, and a negative count stays below it.
    if (count < interval)
        show = false;
    else if (interval == 0)
        show = true;
    else
        // -1 divides everything; asked of the machine it traps on the lowest count.
        show = interval == -1 || count % interval == 0;
    // Stored whether or not the window shows, so the next launch counts on from here.
    setLaunchCount(count);
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("joinMailingListWindow.shouldShow %1 shouldShow: %2")
                     .arg(count)
                     .arg(show ? QStringLiteral("YES") : QStringLiteral("NO")));
    return show;
}

joinMailingListWindow* joinMailingListWindow::joinMailingListWindowInstance()
{
    return fw::Window::implicitInstance<joinMailingListWindow>();
}

joinMailingListWindow::joinMailingListWindow()
{
    // Layout runs first, so the window has its size before CreateControls places the view over the
    // whole content.
    Layout();
    CreateControls();
}

void joinMailingListWindow::Layout()
{
    setMenuBar(&MainMenuBar::instance());
    setWindowTitle(QStringLiteral("Join the Kelvane Mailing List"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    // chrome is the height above the content area, and adding it keeps the content at kHeight.
    // With a chrome of 22, the window opens at 500 by 248 and is held at no less.
    const int chrome = contentOrigin().y();
    setMinimumSize(kWidth, kHeight + chrome);
    setMaximumSize(kMailingListMaximum, kMailingListMaximum);
    resize(kWidth, kHeight + chrome);
}

void joinMailingListWindow::CreateControls()
{
    _CreateControls0();
}

void joinMailingListWindow::_CreateControls0()
{
    auto* fade = new NSWindowCloseAnimation(this);
    fade->setObjectName(QStringLiteral("closeAnimation"));
    mcloseAnimation = fade;

    auto* view = new WebHtmlView(this);
    view->setObjectName(QStringLiteral("HTMLViewer1"));
    view->setBounds(0, 0, kWidth, kHeight);
    view->setLocks(true, true, false, false);
    view->OpenHandler = [this, view] { HTMLViewer1_Open(*view); };
    view->CancelLoadHandler = [this, view](const QString& url) { return HTMLViewer1_CancelLoad(*view, url); };
    view->ErrorHandler = [this, view](long long number, const QString& message) {
        HTMLViewer1_Error(*view, number, message);
    };
    // The view keeps every key from the window, so keys reach the window only through this
    // handler. KeyDown's answer decides whether the page still gets the key.
    view->KeyDownHandler = [this](const QKeyEvent& event) { return KeyDown(fw::keyText(event)); };
    mHTMLViewer1 = view;

    // A 1 ms timer left Off until a page link sets it to Single. It then fires once from the event
    // loop and closes the window outside the view's callback.
    msafeClose = std::make_unique<fw::Timer>();
    msafeClose->setPeriod(1);
    msafeClose->setRunMode(fw::Timer::RunModes::Off);
    msafeClose->setActionHandler([this](fw::Timer& timer) { safeClose_Action(timer); });
}

NSWindowCloseAnimation* joinMailingListWindow::closeAnimation() const { return mcloseAnimation.data(); }
WebHtmlView* joinMailingListWindow::HTMLViewer1() const { return mHTMLViewer1.data(); }

void joinMailingListWindow::Show()
{
    // Created hidden, so it is already centred when it appears.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void joinMailingListWindow::HTMLViewer1_Open(WebHtmlView& view)
{
    const bool atLeastSierra = KIV::operatingSystemIsAtLeastVersion(10, 12, 0);
    // Recorded so that changeEvent can tell a real switch of appearance from any other palette
    // change.
    pageDark_ = KIV::isDark(*this);
    currentPage = signupPage::adjusted(signupPage::text(signupService::current()), atLeastSierra, pageDark_);
    // Under the service's own web origin, never a local file one: the service's answer
    // runs as script in the page and must not reach the user's files.
    view.LoadPage(currentPage, signupService::current().pageOrigin());
    // From 10.12 on the page sets no background and the window's shows behind it.
    view.setDrawsBackground(!KIV::operatingSystemIsAtLeastVersion(10, 12, 0));
}

void joinMailingListWindow::changeEvent(QEvent* event)
{
    fw::Window::changeEvent(event);
    // Only a palette change that flips dark against the page's current appearance restyles the
    // page.
    if (event->type() != QEvent::PaletteChange || !HTMLViewer1() || KIV::isDark(*this) == pageDark_)
        return;
    pageDark_ = !pageDark_;
    // Switched in place, so that what the user typed stays.
    HTMLViewer1()->page()->runJavaScript(signupPage::appearanceScript(pageDark_));
}

bool joinMailingListWindow::HTMLViewer1_CancelLoad(WebHtmlView&, const QString& url)
{
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("joinMailingListWindow.HTMLViewer1.CancelLoad \"") + url + QStringLiteral("\"."));
    // Returning true cancels the navigation, so the action links never load. The window only arms
    // the timer here and closes on the timer's tick.
    if (fw::eq(url, signupPage::kDontAskAgainAddress)) {
        setHasInteracted(true);
        safeClose().setRunMode(fw::Timer::RunModes::Single);
        return true;
    }
    if (fw::eq(url, signupPage::kLaterAddress) || fw::eq(url, signupPage::kCloseAddress)) {
        safeClose().setRunMode(fw::Timer::RunModes::Single);
        return true;
    }
    // The confirmation page still loads, because the method returns false. Marking the user as
    // answered keeps shouldShow from offering the window at later launches. An empty confirmation
    // address never matches.
    if (!signupConfirmURL().isEmpty() && fw::eq(url, signupConfirmURL()))
        setHasInteracted(true);
    return false;
}

void joinMailingListWindow::HTMLViewer1_Error(WebHtmlView&, long long errorNumber, const QString& message)
{
    KIV::log(QStringLiteral("joinMailingListWindow.HTMLViewer1.Error %1 \"%2\".").arg(errorNumber).arg(message));
}

void joinMailingListWindow::safeClose_Action(fw::Timer&)
{
    close();
}

void joinMailingListWindow::AddMenuHandlers()
{
    AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

void joinMailingListWindow::Open()
{
    // The desktop has no window animation behaviours and no window tabs to forbid
    // (KIV::supportsTabbing answers false here): the fade on close is closeAnimation's.
}

void joinMailingListWindow::Paint(fw::Graphics& g, const fw::PaintAreas&)
{
    if (KIV::windowBackgroundUseTexture)
        NCWindowBackgroundManager::drawPinStripes(*this, g);
}

bool joinMailingListWindow::CancelClose(bool appQuitting)
{
    // True keeps the window open while the fade plays. When the application is quitting, when
    // there is no fade, or when the fade declines, the window closes at once.
    NSWindowCloseAnimation* fade = closeAnimation();
    if (appQuitting || !fade || !fade->shouldAnimate())
        return false;
    fade->animate();
    return true;
}

bool joinMailingListWindow::KeyDown(const QString& key)
{
    // Only a key text that is exactly the Escape character closes the window. Returning true keeps
    // that key from the page; any other key goes on to the page.
    if (key.size() == 1 && key.at(0).unicode() == 27) {
        close();
        return true;
    }
    return false;
}

bool joinMailingListWindow::_FileClose_Action()
{
    close();
    return true;
}
