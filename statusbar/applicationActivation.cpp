/*
 * Keeps two dynamic properties on top-level widgets: one asks for hiding while the application is
 * inactive, and the other marks windows hidden for that reason, so activation shows only those
 * again. State changes arrive through one connection to applicationStateChanged, made the first
 * time a window asks to hide. current() returns an installed instance when there is one, else a
 * static default.
 */
#include "statusbar/applicationActivation.h"

#include "fw/ui/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace {

applicationActivation* installedActivation = nullptr;

const char kHidesOnDeactivate[] = "hidesOnDeactivate";
// Set on a window while it is hidden because the application is inactive.
const char kHiddenOnDeactivate[] = "hiddenOnDeactivate";

// The mark is cleared as the window is shown, so a window the user hides later stays hidden on the
// next activation.
void showWindowsHiddenOnDeactivate()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->property(kHiddenOnDeactivate).toBool())
            continue;
        window->setProperty(kHiddenOnDeactivate, QVariant());
        window->show();
    }
}

}

void applicationActivation::followApplicationState()
{
    // Without an application object it returns before setting the flag, so a later call can still
    // connect.
    static bool following = false;
    if (following || !qApp)
        return;
    following = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                     [](Qt::ApplicationState state) { applicationActivation::applicationStateChanged(state); });
}

bool applicationActivation::isActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void applicationActivation::activateWithOptions(unsigned options)
{
    // Shown first so those windows count among the visible ones below. The front window is the
    // active one, else the first visible open window.
    showWindowsHiddenOnDeactivate();
    const QList<fw::Window*> windows = fw::Window::openWindows();
    QWidget* front = QApplication::activeWindow();
    for (fw::Window* window : windows) {
        if (!window->isWindow() || !window->isVisible())
            continue;
        if (options & kActivateAllWindows)
            window->raise();
        if (!front)
            front = window;
    }
    if (front) {
        front->raise();
        front->activateWindow();
    }
}

double applicationActivation::doubleClickInterval() const
{
    // Qt gives milliseconds: 400 becomes 0.4.
    return QApplication::doubleClickInterval() / 1000.0;
}

bool applicationActivation::hidesOnDeactivate(const QWidget& window)
{
    return window.property(kHidesOnDeactivate).toBool();
}

void applicationActivation::setHidesOnDeactivate(QWidget& window, bool hides)
{
    window.setProperty(kHidesOnDeactivate, hides);
    // Clearing the flag does not stop following.
    if (hides)
        followApplicationState();
}

void applicationActivation::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        showWindowsHiddenOnDeactivate();
        return;
    }
    // Other states, such as hidden or suspended, change nothing. Only visible flagged windows are
    // marked, so one already hidden stays hidden on return.
    if (state != Qt::ApplicationInactive)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !hidesOnDeactivate(*window))
            continue;
        window->setProperty(kHiddenOnDeactivate, true);
        window->hide();
    }
}

applicationActivation& applicationActivation::current()
{
    if (installedActivation)
        return *installedActivation;
    static applicationActivation desktop;
    return desktop;
}

void applicationActivation::install(applicationActivation* activation)
{
    installedActivation = activation;
}
