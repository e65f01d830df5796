/*
 * Checks that a KLKeyValueObserver watching "effectiveAppearance" on a content view reports once
 * for each change of the application palette, and that it stops reporting after removeObserver.
 * The handler also checks the key path and object it is given.
 */
#include "bridge/messaging/KLKeyValueObserver.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void switchTo(const QPalette& palette)
{
    QApplication::setPalette(palette);
    // Processing events delivers the palette change before the caller checks the count.
    QCoreApplication::processEvents();
}

TEST(AppearanceObserverTest, AContentViewReportsItsAppearanceWhenTheDesktopPaletteChanges)
{
    QWidget window;
    auto* contentView = new QWidget(&window);
    window.show();
    // Events from showing the window are flushed before observing begins, so they are not counted.
    QCoreApplication::processEvents();
    KLKeyValueObserver observer;
    int changes = 0;
    observer.setReceivedKeyValueChangeHandler(
        [&](KLKeyValueObserver&, ns::String* keyPath, QObject* object, ns::Dictionary*, std::intptr_t) {
            EXPECT_EQ(keyPath->string(), "effectiveAppearance");
            EXPECT_EQ(object, contentView);
            ++changes;
        });
    observer.addObserver(contentView, "effectiveAppearance", 0, 0);

    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    switchTo(dark);
    // Going to dark and back to light gives exactly one report each.
    EXPECT_EQ(changes, 1);
    switchTo(light);
    EXPECT_EQ(changes, 2);

    observer.removeObserver(contentView, "effectiveAppearance");
    // After removal, two more switches leave the count at 2.
    switchTo(dark);
    switchTo(light);
    EXPECT_EQ(changes, 2);
}

}
