/*
 * Drives a Canvas subclass with synthetic Qt mouse, wheel and context-menu events, and checks
 * which overridable handlers run, in what order and with which canvas-local coordinates.
 * PointerCanvas records each handler call as one text entry in its log, so each test compares the
 * whole log with an expected list. CanvasWindow builds a fresh window for each case and clears the
 * log once the window is exposed, so only the events a test sends are compared. The last test
 * paints through Graphics and reads pixels back from a grab of the window.
 */
#include "fw/ui/Canvas.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/Window.h"
#include "UiTest.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Formats one log entry as the event name, a space and the point, e.g. at("down", 5, 6) gives
// "down 5,6".
std::string at(const char* event, int x, int y)
{
    return std::string(event) + " " + std::to_string(x) + "," + std::to_string(y);
}

struct PointerCanvas : fw::Canvas {
    explicit PointerCanvas(QWidget* parent) : fw::Canvas(parent) {}
    // Returns takePress, so a test can decline the press and see whether drag and up still follow.
    bool MouseDown(int x, int y) override
    {
        log.push_back(at("down", x, y));
        return takePress;
    }
    void MouseDrag(int x, int y) override { log.push_back(at("drag", x, y)); }
    void MouseUp(int x, int y) override { log.push_back(at("up", x, y)); }
    void MouseMove(int x, int y) override { log.push_back(at("move", x, y)); }
    void DoubleClick(int x, int y) override { log.push_back(at("double", x, y)); }
    bool MouseWheel(int x, int y, int deltaX, int deltaY) override
    {
        // The step counts follow the point, e.g. "wheel 10,10 0,1" for one step downwards.
        log.push_back(at("wheel", x, y) + " " + std::to_string(deltaX) + "," + std::to_string(deltaY));
        return true;
    }
    // Adds two items with a separator between them; the menu test expects only the two captions to
    // reach the dialog host as choices.
    bool ConstructContextualMenu(QMenu& base, int x, int y) override
    {
        log.push_back(at("menu", x, y));
        base.addAction(QStringLiteral("First"));
        base.addSeparator();
        base.addAction(QStringLiteral("Second"));
        return true;
    }
    bool ContextualMenuAction(QAction& hitItem) override
    {
        // Logs the caption of the item the dialog host chose, which must match one of the captions
        // added above.
        log.push_back("chose " + hitItem.text().toStdString());
        return true;
    }

    Log log;
    // What MouseDown answers; false declines the press.
    bool takePress = true;
};

// A window holding one canvas over most of its area.
struct CanvasWindow {
    // The canvas, at 20,20 and 160 by 110, sits inside the 200 by 150 window. Its bounds are set
    // before the open events run and the window is shown, and the log is cleared only after
    // exposure, so events caused by showing do not reach the comparisons.
    CanvasWindow()
    {
        window = fw::Window::create<fw::Window>();
        window->resize(200, 150);
        canvas = new PointerCanvas(window);
        canvas->setBounds(20, 20, 160, 110);
        window->runOpenEvents();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        canvas->log.clear();
    }
    ~CanvasWindow()
    {
        // The QPointer is null if the window has already been deleted.
        if (window)
            window->close();
        // Flushes any pending deferred deletions now, so nothing from this case is left for the
        // next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QPointer<fw::Window> window;
    PointerCanvas* canvas = nullptr;
};

// A taken press yields drag and up in canvas coordinates for the later move and release. A
// declined press yields only the down entry.
TEST(Canvas, DragAndReleaseFollowOnlyAPressThatMouseDownTook)
{
    struct Case {
        bool takePress;
        Log expected;
    };
    const Case cases[] = {
        {true, {"down 5,6", "drag 40,30", "up 50,35"}},
        {false, {"down 5,6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.takePress ? "taken" : "declined");
        CanvasWindow w;
        w.canvas->takePress = c.takePress;
        QTest::mousePress(w.canvas, Qt::LeftButton, {}, QPoint(5, 6));
        QTest::mouseMove(w.canvas, QPoint(40, 30));
        QTest::mouseRelease(w.canvas, Qt::LeftButton, {}, QPoint(50, 35));
        EXPECT_EQ(w.canvas->log, c.expected);
    }
}

// Only the last entry is checked, because whether the first move is delivered depends on where the
// pointer was.
TEST(Canvas, MovesWithoutAButtonAreMouseMoves)
{
    CanvasWindow w;
    // Qt drops a move to where the pointer already is, so move away first.
    QTest::mouseMove(w.canvas, QPoint(1, 1));
    QTest::mouseMove(w.canvas, QPoint(12, 13));
    ASSERT_FALSE(w.canvas->log.empty());
    EXPECT_EQ(w.canvas->log.back(), "move 12,13");
}

// The point is mapped from canvas to window coordinates. The canvas must see two down/up pairs and
// then one double, all at the same canvas-local point.
TEST(Canvas, DoubleClickComesAfterTheSecondPressAndRelease)
{
    CanvasWindow w;
    // Through the window, so that Qt itself recognises the second press.
    QTest::mouseDClick(w.window->windowHandle(), Qt::LeftButton, {}, w.canvas->mapTo(w.window.data(), QPoint(7, 8)));
    // Whether the pointer first moves to the spot depends on where earlier tests left it.
    std::erase(w.canvas->log, "move 7,8");
    EXPECT_EQ(w.canvas->log, (Log{"down 7,8", "up 7,8", "down 7,8", "up 7,8", "double 7,8"}));
}

// Angle deltas count 120 per wheel notch, and the canvas reports whole steps with the sign
// flipped. So -120 vertical becomes deltaY 1, two -60 halves add up to one step and a single
// entry, and -240 horizontal becomes deltaX 2.
TEST(Canvas, WheelStepsArePositiveDownwardsAndAddUp)
{
    struct Case {
        const char* name;
        std::vector<QPoint> angleDeltas;
        Log expected;
    };
    const Case cases[] = {
        {"one notch towards the user", {{0, -120}}, {"wheel 10,10 0,1"}},
        {"one notch away", {{0, 120}}, {"wheel 10,10 0,-1"}},
        {"two halves", {{0, -60}, {0, -60}}, {"wheel 10,10 0,1"}},
        {"sideways", {{-240, 0}}, {"wheel 10,10 2,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasWindow w;
        for (const QPoint& delta : c.angleDeltas) {
            // The fractional position 10.5,10.5 must arrive as 10,10, so the fraction is dropped.
            QWheelEvent wheel(QPointF(10.5, 10.5), w.canvas->mapToGlobal(QPointF(10.5, 10.5)), QPoint(), delta,
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(w.canvas, &wheel);
        }
        EXPECT_EQ(w.canvas->log, c.expected);
    }
}

// The script answers the popup with the item captioned Second. The canvas then logs the menu
// request followed by that choice, and the host sees one PopupMenu request listing both captions.
TEST(Canvas, ContextualMenuGoesThroughTheDialogHost)
{
    CanvasWindow w;
    fw::ScriptedDialogs dialogs;
    fw::DialogAnswer choice;
    choice.choice = QStringLiteral("Second");
    dialogs.answer(choice);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 40), w.canvas->mapToGlobal(QPoint(30, 40)));
    QCoreApplication::sendEvent(w.canvas, &event);
    EXPECT_EQ(w.canvas->log, (Log{"menu 30,40", "chose Second"}));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.last().kind, fw::DialogKind::PopupMenu);
    EXPECT_EQ(dialogs.last().choices, (QStringList{"First", "Second"}));
}

// Fills the whole canvas with a round rect, then draws an opaque oval, a half-transparent bar, and
// text with a line under it as wide as the measured text. painted records whether Paint was given
// any areas.
struct PaintingCanvas : fw::Canvas {
    explicit PaintingCanvas(QWidget* parent) : fw::Canvas(parent) {}
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override
    {
        painted = !areas.empty();
        g.setDrawingColor(fw::RGB(40, 60, 120));
        g.FillRoundRect(0, 0, g.Width(), g.Height(), 16, 16);
        g.setDrawingColor(fw::RGB(255, 200, 0));
        g.FillOval(10, 10, 40, 40);
        g.setDrawingColor(fw::RGB(255, 255, 255, 128));
        g.FillRect(30, 30, 60, 20);
        g.setDrawingColor(fw::RGB(255, 255, 255));
        g.setTextSize(16);
        g.DrawText(QStringLiteral("Nocturo baseline"), 60, 80);
        g.setPenSize(1);
        g.setDrawingColor(fw::RGB(255, 80, 80));
        g.DrawLine(60, 80, 60 + g.TextWidth(QStringLiteral("Nocturo baseline")), 80);
    }
    bool painted = false;
};

// Pixels are read at window points scaled by the grab's device pixel ratio. Window 120,20 is
// canvas 110,10, on the background. Window 30,30 is canvas 20,20, about 14 points from the oval's
// centre at 30,30, so inside its radius of 20 and clear of the bar, which starts at 30.
TEST(Canvas, PaintsThroughGraphicsInItsOwnCoordinates)
{
    QPointer<fw::Window> window = fw::Window::create<fw::Window>();
    window->resize(240, 140);
    auto* canvas = new PaintingCanvas(window);
    canvas->setBounds(10, 10, 220, 120);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(canvas->painted);
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(QPoint(120, 20) * ratio), QColor(40, 60, 120));
    EXPECT_EQ(shot.pixelColor(QPoint(30, 30) * ratio), QColor(255, 200, 0)) << "inside the oval";
    EXPECT_TRUE(uitest::saveScreenshot(*window, QStringLiteral("fw-ui-canvas")));
    // Closes the window and flushes deferred deletions, as the CanvasWindow destructor does.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}
