/*
 * Builds a window with a toolbar, a filled box and a label, and checks three AppKit helpers. They
 * place a view in a toolbar slot, fill a box with a colour, and set a label's text colour while
 * leaving its font alone. A screenshot goes to the build directory, and one pixel inside the box
 * is checked against the fill.
 */
#include "bridge/ui/AppKitViews.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(AppKitViews, BoxToolbarAndColouredLabel)
{
    QWidget window;
    window.resize(320, 160);
    auto* layout = new QVBoxLayout(&window);
    auto* toolbar = new QToolBar;
    toolbar->addAction(QStringLiteral("First"));
    toolbar->addAction(QStringLiteral("Placeholder"));
    layout->addWidget(toolbar);

    auto* view = new QWidget;
    view->resize(100, 22);
    // Putting the 100x22 view at index 1 makes it the widget of the "Placeholder" action. Its
    // minimum and maximum are both fixed at 105x24 rather than its own size.
    AppKit::NSToolbar_setNSView(*toolbar, view, 1);
    EXPECT_EQ(view->minimumSize(), QSize(105, 24));
    EXPECT_EQ(view->maximumSize(), QSize(105, 24));
    ASSERT_EQ(toolbar->actions().size(), 2);
    EXPECT_EQ(toolbar->widgetForAction(toolbar->actions().at(1)), view);

    const auto fill = ns::Color::fromQColor(QColor(30, 120, 200));
    QWidget* box = AppKit::NSBox_create(Foundation::NSRect({0, 0}, {60, 30}), 18, fill.get());
    layout->addWidget(box);
    box->setFixedSize(60, 30);

    auto* label = new QLabel(QStringLiteral("Not a sleep"));
    // Even a family that is not installed keeps the point size and bold that setTextNSColor must
    // leave intact.
    QFont named(QStringLiteral("No Such Font Family"));
    named.setPointSize(15);
    named.setBold(true);
    label->setFont(named);
    layout->addWidget(label);
    const auto red = ns::Color::fromQColor(QColor(220, 0, 0));
    AppKit::setTextNSColor(*label, red.get());
    // Only the WindowText colour of the palette changes.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(220, 0, 0));
    EXPECT_EQ(label->font().pointSize(), 15);
    EXPECT_TRUE(label->font().bold());

    window.show();
    const QImage shot = window.grab().toImage();
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    shot.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/AppKitViews.png"));
    // The box centre (30,15) is mapped to window coordinates and then scaled by the device pixel
    // ratio, so the check still works on high-DPI grabs.
    const QPoint inBox = box->mapTo(&window, QPoint(30, 15));
    EXPECT_EQ(shot.pixelColor(inBox * shot.devicePixelRatio()), QColor(30, 120, 200));
}

}
