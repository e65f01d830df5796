/*
 * Tests the progress overlay, a plate holding a progress wheel and a label, placed over a list in
 * a test window. The fixture holds the window through a QPointer, so the delete in TearDown does
 * nothing if the window has already been destroyed, and a manual clock advances the wheel's steps.
 * The tests check the layout of the form, the plate's colours in each appearance, and that the
 * wheel turns only while the overlay is visible.
 */
#include "controls/dressing/asyncProgressWindow.h"

#include "controls/dressing/ProgressWheel.h"
#include "fw/Scheduler.h"
#include "fw/ui/Label.h"
#include "fw/ui/Window.h"
#include "kit/ui/KIVAppearance.h"

#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QListWidget>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The history window's use of the overlay: at (20, 20), 270 × 36, over a list, hidden
// until the processing begins, with the drop shadow its window gives it.
class BusyHistoryWindow : public fw::Window {
public:
    BusyHistoryWindow()
    {
        resize(420, 220);
        auto* list = new QListWidget(this);
        list->setGeometry(0, 0, 420, 220);
        for (const char* row : {"Sleep  22:41 – 06:58", "Dark wake  02:13", "Dark wake  04:40", "Wake  06:58"})
            list->addItem(QString::fromUtf8(row));
        progressView = new asyncProgressWindow(this);
        progressView->setBounds(20, 20, 270, 36);
        // Starts hidden, so the wheel has not begun to turn.
        progressView->hide();
    }

    void giveShadow()
    {
        auto* shadow = new QGraphicsDropShadowEffect(progressView);
        shadow->setOffset(0, 3);
        shadow->setBlurRadius(6);
        shadow->setColor(QColor(0, 0, 0, 102));
        progressView->setGraphicsEffect(shadow);
    }

    asyncProgressWindow* progressView = nullptr;
};

class AsyncProgressWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = fw::Window::create<BusyHistoryWindow>();
        overlay = window->progressView;
    }
    void TearDown() override { delete window; }

    static void saveBusyShot(QWidget& widget, const QString& name)
    {
        const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    fw::ManualClock clock;
    QPointer<BusyHistoryWindow> window;
    asyncProgressWindow* overlay = nullptr;
};

TEST_F(AsyncProgressWindowTest, FormPlacesWheelAndLabelAndTheLabelStretchesWithThePlate)
{
    EXPECT_EQ(overlay->Label1().text(), QStringLiteral("Processing the recorded sleep data..."));
    // Plain text, so the label never reads its text as markup.
    EXPECT_EQ(overlay->Label1().textFormat(), Qt::PlainText);
    EXPECT_EQ(overlay->ProgressWheel1().geometry(), QRect(10, 10, 16, 16));
    // The label begins 8 points right of the wheel (10 + 16 + 8 = 34) and stops 10 points short of
    // the right edge: 270 − 34 − 10 = 226.
    EXPECT_EQ(overlay->Label1().geometry(), QRect(34, 10, 226, 16));

    overlay->setBounds(20, 20, 370, 60);
    EXPECT_EQ(overlay->ProgressWheel1().geometry(), QRect(10, 10, 16, 16));
    // At width 370 the same margins give 370 − 34 − 10 = 326, while the wheel keeps its place.
    EXPECT_EQ(overlay->Label1().geometry(), QRect(34, 10, 326, 16)) << "10 points from the right edge still";

    overlay->show();
    const QImage plate = overlay->grab().toImage();
    // Pixels near the bottom and right edges of the 370 × 60 plate are white in the light
    // appearance.
    EXPECT_EQ(plate.pixelColor(185, 55), QColor(Qt::white)) << "the plate fills the whole container";
    EXPECT_EQ(plate.pixelColor(369, 30), QColor(Qt::white));
}

TEST_F(AsyncProgressWindowTest, PlateTakesTheTextBackgroundOfTheAppearanceAtEachPaintAndLeavesCornersOpen)
{
    window->show();
    overlay->show();
    // A list pixel far from the overlay gives the colour the open corners must show.
    const QColor listBackground = window->grab().toImage().pixelColor(350, 200);
    QImage shot = window->grab().toImage();
    // A point inside the plate, taken in window coordinates from the plate's offset of (20, 20).
    EXPECT_EQ(shot.pixelColor(20 + 135, 20 + 33), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(20, 20), listBackground) << "the corner outside the arc shows the window";

    KIV::toggleTheme(*window);
    shot = window->grab().toImage();
    // The colour is read again at the next paint after the theme changes.
    EXPECT_EQ(shot.pixelColor(20 + 135, 20 + 33), QColor(30, 30, 30)) << "dark text background";
}

TEST_F(AsyncProgressWindowTest, WheelTurnsWhileTheOverlayIsShownAndStopsForGoodWhenItCloses)
{
    window->show();
    ProgressWheel& wheel = overlay->ProgressWheel1();
    EXPECT_FALSE(wheel.isTurning()) << "hidden at first";
    clock.advance(1000);
    // The wheel of a hidden overlay does not advance.
    EXPECT_EQ(wheel.phase(), 0);

    overlay->setVisible(true);  // "asyncProgressView.show"
    EXPECT_TRUE(wheel.isTurning());
    clock.advance(ProgressWheel::kStepMs * 3);
    // Three steps of kStepMs move the phase by exactly three.
    EXPECT_EQ(wheel.phase(), 3);

    overlay->setVisible(false);  // "asyncProgressView.hide"
    clock.advance(1000);
    // Once hidden, the wheel stays at phase 3 however much time passes.
    EXPECT_EQ(wheel.phase(), 3);

    overlay->setVisible(true);
    window->close();
    // Closing the window stops the wheel even though the overlay was still shown.
    EXPECT_FALSE(wheel.isTurning());
}

TEST_F(AsyncProgressWindowTest, Screenshots)
{
    window->giveShadow();
    window->show();
    overlay->show();
    // Four steps, so the shots catch the wheel partway through rather than at phase 0.
    clock.advance(ProgressWheel::kStepMs * 4);
    saveBusyShot(*window, QStringLiteral("BusyOverlay-light"));
    KIV::toggleTheme(*window);
    saveBusyShot(*window, QStringLiteral("BusyOverlay-dark"));
}

}
