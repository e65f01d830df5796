#include "fw/ui/Window.h"

#include "fw/ui/Application.h"
#include "fw/ui/Control.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/Keys.h"
#include "fw/ui/MainMenuBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QWindow>
#include <algorithm>

namespace fw {

namespace {

constexpr const char* kSubtitleProperty = "fwWindowSubtitle";

// Every window in the order it was made: Qt's list of top-level widgets has no order.
std::vector<Window*>& windowsInCreationOrder()
{
    static std::vector<Window*> windows;
    return windows;
}

}

Window::Window(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    windowsInCreationOrder().push_back(this);
}

Window::~Window()
{
    std::erase(windowsInCreationOrder(), this);
    // The controls are Qt children and are deleted after this destructor has run.
    for (Control* control : controls_)
        control->window_ = nullptr;
}

QList<Window*> Window::openWindows()
{
    QList<Window*> windows;
    for (Window* window : windowsInCreationOrder()) {
        if (window->isOpen())
            windows.append(window);
    }
    return windows;
}

void Window::runOpenEvents()
{
    if (!handlersAdded_) {
        handlersAdded_ = true;
        AddMenuHandlers();
    }
    // By index: an Open may create further controls, which join this pass.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        Control* control = controls_[i];
        if (control->opened_)
            continue;
        control->opened_ = true;
        control->AddMenuHandlers(*this);
        control->Open();
    }
    if (!opened_) {
        opened_ = true;
        Open();
    }
}

void Window::AddMenuHandler(const QString& itemName, MenuHandler handler)
{
    handlers_.add(itemName, std::move(handler));
}

void Window::setMenuBar(MainMenuBar* bar)
{
    delete menuBarWidget_;
    menuBar_ = bar;
    if (bar)
        menuBarWidget_ = bar->createMenuBar(this);
    placeMenuBar();
}

void Window::setToolbar(QToolBar* toolbar)
{
    toolbar_ = toolbar;
    placeMenuBar();
}

QToolBar* Window::toolbar() const
{
    return toolbar_.data();
}

QPoint Window::contentOrigin() const
{
    int top = menuBarWidget_ ? menuBarWidget_->height() : 0;
    if (toolbar_)
        top += toolbar_->height();
    return QPoint(0, top);
}

void Window::placeMenuBar()
{
    int top = 0;
    if (menuBarWidget_) {
        top = menuBarWidget_->sizeHint().height();
        menuBarWidget_->setGeometry(0, 0, width(), top);
    }
    if (toolbar_) {
        const int height = toolbar_->sizeHint().height();
        toolbar_->setGeometry(0, top, width(), height);
        top += height;
    }
    setContentsMargins(0, top, 0, 0);
}

void Window::adopt(Control* control)
{
    controls_.push_back(control);
}

void Window::forget(Control* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

bool Window::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        Activate();
        break;
    case QEvent::WindowDeactivate:
        Deactivate();
        break;
    default:
        break;
    }
    // Qt writes windowTitle() into the native window when the title changes and when the
    // native window is made; the subtitle is put back after it. Other events may delete
    // the window, so nothing of it is touched after them.
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowTitleChange && type != QEvent::WinIdChange && type != QEvent::Show)
        return QWidget::event(event);
    const bool handled = QWidget::event(event);
    if (!subtitle().isEmpty())
        showTitleWithSubtitle();
    return handled;
}

// Kept as a property so that the class's layout stays as it was for the code built on it.
void Window::setSubtitle(const QString& subtitle)
{
    if (subtitle == this->subtitle())
        return;
    setProperty(kSubtitleProperty, subtitle);
    showTitleWithSubtitle();
}

QString Window::subtitle() const
{
    return property(kSubtitleProperty).toString();
}

void Window::showTitleWithSubtitle()
{
    QWindow* native = windowHandle();
    if (!native)
        return;
    QString title = windowTitle();
    title.replace(QStringLiteral("[*]"), isWindowModified() ? QStringLiteral("*") : QString());
    const QString second = subtitle();
    native->setTitle(second.isEmpty() ? title : title + QStringLiteral(" \u2014 ") + second);
}

void Window::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    const Application* application = Application::instance();
    if (CancelClose(application && application->quitting())) {
        event->ignore();
        return;
    }
    closed_ = true;
    Close();
    const std::vector<Control*> controls = controls_;
    for (Control* control : controls)
        control->Close();
    event->accept();
}

void Window::resizeEvent(QResizeEvent* event)
{
    placeMenuBar();
    QWidget::resizeEvent(event);
    // The first size a window gets on show is no resize.
    if (opened_ && event->oldSize().isValid() && event->oldSize() != event->size())
        Resized();
}

void Window::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (opened_ && event->oldPos() != event->pos())
        Moved();
}

void Window::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QPoint origin = contentOrigin();
    painter.translate(origin);
    Graphics g(painter, width() - origin.x(), height() - origin.y(), palette().window());
    PaintAreas areas;
    for (const QRect& area : event->region())
        areas.push_back(area.translated(-origin));
    Paint(g, areas);
}

void Window::keyPressEvent(QKeyEvent* event)
{
    if (KeyDown(keyText(*event)))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void Window::ShowWithin(QWidget& parent)
{
    setParent(&parent, Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    DialogHost::placeSheet(parent, *this);
    show();
}

}
