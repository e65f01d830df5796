/*
 * Tests HostCanvasDelegates, which routes a canvas's or container's gestures, appearance and
 * backing changes, clipping choice and focus-ring mask to a registered delegate. RecordingCanvas
 * is its own delegate and journals each message, adding "@other" when the message names some other
 * view. GestureParent counts native gestures that reach the window. With no live delegate, fixed
 * answers apply: gestures are accepted and go no further, default clipping is kept, and the mask
 * covers the whole bounds. Each test builds a 200x120 window holding a 100x60 canvas at (10,10),
 * and TearDown deletes the window along with its children.
 */
#include "controls/integration/HostCanvasDelegates.h"

#include "bridge/nsObject.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/ContainerControl.h"
#include "fw/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A canvas that is its own delegate, as the program's gauges are; it notes what reaches it.
class RecordingCanvas : public fw::Canvas, public HostCanvasDelegate {
public:
    explicit RecordingCanvas(QWidget* parent) : fw::Canvas(parent) {}

    void gesture_rotate(QWidget* view, QNativeGestureEvent* event) override { note("rotate", view, event); }
    void gesture_magnify(QWidget* view, QNativeGestureEvent* event) override { note("magnify", view, event); }
    void gesture_smartMagnify(QWidget* view, QNativeGestureEvent* event) override
    {
        note("smartMagnify", view, event);
    }
    // Always claims to have drawn. It fills maskRect only when that is set, so a null maskRect
    // gives an empty mask (coverage 0).
    bool drawFocusRingMask(QWidget* view, QPainter& context) override
    {
        note("focusRingMask", view);
        if (!maskRect.isNull())
            context.fillRect(maskRect, Qt::black);
        return true;
    }
    bool disableBoundsClipping(QWidget* view) override
    {
        note("clipping", view);
        return noClipping;
    }
    void viewDidChangeEffectiveAppearance(QWidget* view) override { note("appearance", view); }
    void viewDidChangeBackingProperties(QWidget* view) override { note("backing", view); }

    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override
    {
        (void)g;
        // The painted areas are kept so a test can see whether clipping to the render region
        // happened.
        paintedAreas = areas;
    }

    QStringList journal;
    QRect maskRect;
    bool noClipping = false;
    fw::PaintAreas paintedAreas;
    QNativeGestureEvent* lastEvent = nullptr;

private:
    void note(const char* what, QWidget* view, QNativeGestureEvent* event = nullptr)
    {
        // "@other" marks a message whose view is not this canvas, as when the canvas is registered
        // as another canvas's delegate.
        journal << QString::fromLatin1(what) + (view == this ? "" : "@other");
        // This stays null for messages that are not gestures.
        lastEvent = event;
    }
};

// Counts the gestures that reach it, to see that a canvas passes none on.
class GestureParent : public fw::Window {
public:
    int gestures = 0;

protected:
    bool event(QEvent* event) override
    {
        // Counts native gestures that reached the window, then lets the window handle them as
        // usual.
        if (event->type() == QEvent::NativeGesture)
            ++gestures;
        return fw::Window::event(event);
    }
};

bool sendGesture(QWidget& view, Qt::NativeGestureType type)
{
    // A gesture at (5,5) with value 0.5. The return value is what the view's event handling
    // reported.
    QNativeGestureEvent gesture(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(5, 5), QPointF(5, 5),
                                QPointF(5, 5), 0.5, QPointF());
    return QApplication::sendEvent(&view, &gesture);
}

void sendAppearanceAndBackingChanges(QWidget& view)
{
    QEvent palette(QEvent::PaletteChange);
    QApplication::sendEvent(&view, &palette);
    // This event is the one the delegate journals as "backing".
    QEvent screen(QEvent::ScreenChangeInternal);
    QApplication::sendEvent(&view, &screen);
}

// What the view's focus-ring mask covers, as the share of the view's pixels.
double focusMaskCoverage(QWidget& view)
{
    // The image starts transparent so only pixels the mask handler paints count. For example, a
    // 50x30 fill on a 100x60 view covers 1500 of 6000 pixels, which is 0.25.
    QImage mask(view.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The painter lives in its own scope so it has finished with the image before the pixels
        // are read.
        QPainter painter(&mask);
        HostCanvasDelegates::handleDrawFocusRingMask(&view, painter);
    }
    int covered = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            covered += qAlpha(mask.pixel(x, y)) != 0;
    return double(covered) / (mask.width() * mask.height());
}

class HostCanvasDelegatesTest : public testing::Test {
protected:
    void SetUp() override
    {
        HostCanvasDelegates::init();
        window = fw::Window::create<GestureParent>();
        window->resize(200, 120);
        // The window owns the canvas, so deleting the window in TearDown frees it too.
        canvas = new RecordingCanvas(window);
        canvas->setBounds(10, 10, 100, 60);
    }
    void TearDown() override { delete window; }

    // A QPointer, because the window may already be gone by TearDown.
    QPointer<GestureParent> window;
    RecordingCanvas* canvas = nullptr;
};

TEST_F(HostCanvasDelegatesTest, AnUnregisteredViewGetsTheFixedAnswers)
{
    for (auto type : {Qt::RotateNativeGesture, Qt::ZoomNativeGesture, Qt::SmartZoomNativeGesture})
        EXPECT_TRUE(sendGesture(*canvas, type));
    sendAppearanceAndBackingChanges(*canvas);
    EXPECT_EQ(window->gestures, 0) << "a gesture over a canvas goes to no other widget";
    EXPECT_TRUE(canvas->journal.isEmpty());
    EXPECT_TRUE(HostCanvasDelegates::handleWantsDefaultClipping(canvas));
    EXPECT_DOUBLE_EQ(focusMaskCoverage(*canvas), 1.0) << "the mask is the whole bounds";
}

TEST_F(HostCanvasDelegatesTest, EveryMessageReachesTheRegisteredDelegateWithItsView)
{
    HostCanvasDelegates::registerDelegateForCanvas(canvas, canvas);
    struct Case {
        Qt::NativeGestureType type;
        const char* expected;
    };
    for (const Case& c : {Case{Qt::RotateNativeGesture, "rotate"}, Case{Qt::ZoomNativeGesture, "magnify"},
                          Case{Qt::SmartZoomNativeGesture, "smartMagnify"}}) {
        SCOPED_TRACE(c.expected);
        canvas->journal.clear();
        QNativeGestureEvent gesture(c.type, QPointingDevice::primaryPointingDevice(), 2, QPointF(5, 5),
                                    QPointF(5, 5), QPointF(5, 5), 0.5, QPointF());
        QApplication::sendEvent(canvas, &gesture);
        EXPECT_EQ(canvas->journal, QStringList{c.expected});
        // The delegate gets the very event object that was sent.
        EXPECT_EQ(canvas->lastEvent, &gesture) << "the event is handed on untouched";
    }
    canvas->journal.clear();
    sendAppearanceAndBackingChanges(*canvas);
    // The journal order follows the send order: palette change first, then screen change.
    EXPECT_EQ(canvas->journal, (QStringList{"appearance", "backing"}));
    EXPECT_EQ(window->gestures, 0);
}

TEST_F(HostCanvasDelegatesTest, TheDelegateDecidesClippingAndAloneDrawsTheMask)
{
    HostCanvasDelegates::registerDelegateForCanvas(canvas, canvas);
    for (bool noClipping : {false, true}) {
        SCOPED_TRACE(noClipping);
        canvas->noClipping = noClipping;
        // Clipping is the delegate's choice and is reported inverted.
        EXPECT_EQ(HostCanvasDelegates::handleWantsDefaultClipping(canvas), !noClipping);
        QImage target(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        // Only a 5x5 region is rendered. With default clipping, Paint sees just that region; with
        // clipping disabled, it sees the whole rect.
        canvas->render(&target, QPoint(), QRegion(0, 0, 5, 5));
        ASSERT_EQ(canvas->paintedAreas.size(), 1u);
        EXPECT_EQ(canvas->paintedAreas.front(), noClipping ? canvas->rect() : QRect(0, 0, 5, 5));
    }
    // The unregistered canvas got full coverage, so an empty result here shows the registered
    // delegate alone draws the mask.
    EXPECT_DOUBLE_EQ(focusMaskCoverage(*canvas), 0.0) << "a delegate that draws nothing leaves no focus ring";
    canvas->maskRect = QRect(0, 0, 50, 30);
    // 50x30 of the 100x60 view is 1500/6000 = 0.25.
    EXPECT_DOUBLE_EQ(focusMaskCoverage(*canvas), 0.25);
}

TEST_F(HostCanvasDelegatesTest, TheFocusRingFollowsTheMaskOnScreen)
{
    HostCanvasDelegates::registerDelegateForCanvas(canvas, canvas);
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->maskRect = QRect(20, 20, 30, 20);
    window->show();
    // The window has to be active for setFocus to take effect.
    QApplication::setActiveWindow(window);
    canvas->setFocus();
    ASSERT_TRUE(canvas->hasFocus());
    // The grab is of the canvas, so pixel coordinates are canvas-local. The point (5,5) lies
    // outside both the mask and the ring.
    const QImage shown = canvas->grab().toImage();
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    shown.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/canvas-focus-ring.png"));
    const QColor background = shown.pixelColor(5, 5);
    EXPECT_NE(shown.pixelColor(20, 30), background) << "the ring lies on the mask's edge";
    EXPECT_EQ(shown.pixelColor(35, 30), background) << "inside the mask";
    EXPECT_EQ(shown.pixelColor(0, 30), background) << "not around the view's bounds";
}

TEST_F(HostCanvasDelegatesTest, TheLastRegistrationWinsAndAGoneDelegateCountsAsNone)
{
    auto other = std::make_unique<RecordingCanvas>(nullptr);
    HostCanvasDelegates::registerDelegateForCanvas(canvas, canvas);
    // The second registration for the same canvas replaces the first. Messages now go to other
    // with the canvas as their view, hence "@other".
    HostCanvasDelegates::registerDelegateForCanvas(other.get(), canvas);
    sendGesture(*canvas, Qt::RotateNativeGesture);
    EXPECT_TRUE(canvas->journal.isEmpty());
    EXPECT_EQ(other->journal, QStringList{"rotate@other"});

    HostCanvasDelegates::init();  // a second call keeps the registrations
    other->journal.clear();
    sendGesture(*canvas, Qt::ZoomNativeGesture);
    EXPECT_EQ(other->journal, QStringList{"magnify@other"});

    // A destroyed delegate counts as none, so the fixed answers below apply again.
    other.reset();
    EXPECT_TRUE(sendGesture(*canvas, Qt::RotateNativeGesture));
    EXPECT_DOUBLE_EQ(focusMaskCoverage(*canvas), 1.0);
    EXPECT_TRUE(HostCanvasDelegates::handleWantsDefaultClipping(canvas));

    HostCanvasDelegates::registerDelegateForCanvas(canvas, canvas);
    // Unregistering right after re-registering leaves no delegate, so nothing is journaled.
    HostCanvasDelegates::unregisterCanvas(canvas);
    sendGesture(*canvas, Qt::RotateNativeGesture);
    EXPECT_TRUE(canvas->journal.isEmpty());
}

// A calendar-like container that is its own delegate.
class RecordingContainer : public fw::ContainerControl, public HostCanvasDelegate {
public:
    using fw::ContainerControl::ContainerControl;
    void gesture_rotate(QWidget*, QNativeGestureEvent*) override { journal << "rotate"; }
    void gesture_magnify(QWidget*, QNativeGestureEvent*) override { journal << "magnify"; }
    void gesture_smartMagnify(QWidget*, QNativeGestureEvent*) override { journal << "smartMagnify"; }
    bool drawFocusRingMask(QWidget*, QPainter&) override { return false; }
    bool disableBoundsClipping(QWidget*) override { return true; }
    void viewDidChangeEffectiveAppearance(QWidget*) override { journal << "appearance"; }
    void viewDidChangeBackingProperties(QWidget*) override { journal << "backing"; }
    QStringList journal;
};

TEST_F(HostCanvasDelegatesTest, AContainerControlIsServedLikeACanvas)
{
    auto* container = new RecordingContainer(window);
    auto* inner = new fw::Canvas(container);
    (void)inner;
    // Registers the container as its own delegate.
    HostCanvasDelegates::registerDelegateForContainerControl(container, container);
    sendGesture(*container, Qt::SmartZoomNativeGesture);
    sendAppearanceAndBackingChanges(*container);
    // Gesture, appearance and backing all reach the container's delegate, in send order.
    EXPECT_EQ(container->journal, (QStringList{"smartMagnify", "appearance", "backing"}));
    EXPECT_FALSE(HostCanvasDelegates::handleWantsDefaultClipping(container));
    HostCanvasDelegates::unregisterContainerControl(container);
    container->journal.clear();
    // After unregistering, the gesture reaches no delegate.
    sendGesture(*container, Qt::SmartZoomNativeGesture);
    EXPECT_TRUE(container->journal.isEmpty());
}

TEST_F(HostCanvasDelegatesTest, NullControls)
{
    // A null delegate throws NilObjectException.
    EXPECT_THROW(HostCanvasDelegates::registerDelegateForCanvas(canvas, static_cast<fw::Canvas*>(nullptr)),
                 ns::NilObjectException);
    QStringList logged;
    // Static, because a QtMessageHandler is a plain function pointer and a lambda that converts to
    // one cannot capture logged.
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { sink->append(text); });
    HostCanvasDelegates::unregisterCanvas(nullptr);
    HostCanvasDelegates::unregisterContainerControl(nullptr);
    // The previous handler is restored before the assertion, so a failure report still goes
    // through it.
    qInstallMessageHandler(previous);
    // Unregistering null does not throw. Each call logs exactly one message instead.
    EXPECT_EQ(logged, (QStringList{
                          "HostCanvasDelegates.unregisterCanvas trying to unregister a canvas that's already been closed",
                          "HostCanvasDelegates.unregisterContainerControl trying to unregister a canvas that's "
                          "already been closed"}));
}

}
