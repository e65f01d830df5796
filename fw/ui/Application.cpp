/*
 * Keeps a process-wide pointer to the newest Application and turns Qt's application-state changes
 * into Activate and Deactivate. Quit asks the application, then each open window, before closing
 * anything of its own, and quitting() reads true only while that round runs. Open is raised at
 * most once.
 */
#include "fw/ui/Application.h"

#include "fw/ui/Window.h"

#include <QGuiApplication>

namespace fw {

namespace {
Application* current = nullptr;
}

Application::Application()
{
    current = this;
    // Only a GUI application has a state; under a plain QCoreApplication active_ stays false and
    // Activate and Deactivate are never raised.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        active_ = gui->applicationState() == Qt::ApplicationActive;
        stateConnection_ = QObject::connect(gui, &QGuiApplication::applicationStateChanged,
                                            [this](Qt::ApplicationState state) {
                                                const bool active = state == Qt::ApplicationActive;
                                                // A change between two inactive states (Inactive to
                                                // Hidden, say) raises nothing.
                                                if (active == active_)
                                                    return;
                                                active_ = active;
                                                if (active)
                                                    Activate();
                                                else
                                                    Deactivate();
                                            });
    }
}

Application::~Application()
{
    QObject::disconnect(stateConnection_);
    // Only the current object clears the pointer, so destroying an older one leaves a newer one
    // registered.
    if (current == this)
        current = nullptr;
}

Application* Application::instance()
{
    return current;
}

void Application::runOpenEvent()
{
    if (opened_)
        return;
    opened_ = true;
    Open();
}

bool Application::Quit()
{
    quitting_ = true;
    if (CancelClose()) {
        quitting_ = false;
        return false;
    }
    // The first window that refuses stops the round; windows already closed stay closed.
    for (Window* window : Window::openWindows()) {
        if (!window->close()) {
            quitting_ = false;
            return false;
        }
    }
    Close();
    QCoreApplication::quit();
    return true;
}

void Application::AddMenuHandler(const QString& itemName, MenuHandler handler)
{
    handlers_.add(itemName, std::move(handler));
}

}
