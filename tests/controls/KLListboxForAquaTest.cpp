/*
 * Drives a real list box on a 360 by 260 fw::Window, with time stepped by the fixture's manual
 * clock. It checks setters before and after Open, hover events and their order, and focus settling
 * 100 ms after a loss together with the selection colour it picks. It also covers overlay scroll
 * bars that fade 2000 ms after the last scroll, row tags, pictures and controls, scrollChanged,
 * and row colours frozen by concealer notifications, and it builds a screenshot sheet. SetUp
 * resets the notification center and calls HostListBoxHacker::hack() before building the window.
 * makeList creates and usually opens the list, and TearDown closes an opened list and clears the
 * handlers that capture test locals before deleting the window.
 */
#include "controls/lists/KLListboxForAqua.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsObject.h"
#include "controls/integration/HostListBoxHacker.h"
#include "fw/Scheduler.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/Window.h"
#include "kit/ui/KIVAppearance.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using Aqua = KLListboxForAqua;

// Pumps events for at most 10 ms per turn, up to 100 turns, until the window is active. It returns
// the final state so callers can assert on it.
bool waitActive(QWidget* window)
{
    for (int turn = 0; turn < 100 && !window->isActiveWindow(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return window->isActiveWindow();
}

class KLListboxForAquaTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fresh notification center per test keeps registrations made in earlier tests from
        // receiving this test's messages.
        klNotificationCenter::resetForTesting();
        HostListBoxHacker::hack();
        window = fw::Window::create<fw::Window>();
        window->resize(360, 260);
        // StrongFocus lets the window itself hold the focus, which the focus test uses to hand it
        // back to the list.
        window->setFocusPolicy(Qt::StrongFocus);
    }
    void TearDown() override
    {
        // Close follows only an Open; a list made with open = false, or closed by the test, is not
        // closed again.
        if (list && opened)
            list->Close();
        // The handlers refer to the test's locals, which are gone by now.
        if (list) {
            list->gotFocusHandler = {};
            list->lostFocusHandler = {};
            list->mouseExitHandler = {};
            list->mouseExitedRowHandler = {};
            list->styleChangedHandler = {};
            list->scrollChangedHandler = {};
        }
        // window is a QPointer, so if it is already gone this deletes a null pointer, which does
        // nothing.
        delete window;
    }

    // A list with rows "Row 0" ... on the window, opened unless asked otherwise.
    Aqua* makeList(int rows, bool open = true, int columns = 2)
    {
        list = new Aqua(window, columns);
        list->setBounds(10, 10, 300, 200);
        // Style 1 is the overlay style that gives fading bars; the fade test depends on this
        // default.
        list->setScrollbarStyle(AppKit::NSScrollerStyleValue(1));
        for (int row = 0; row < rows; ++row)
            list->AddRow({QStringLiteral("Row %1").arg(row), QStringLiteral("%1 s").arg(row * 7)});
        if (open)
            openList();
        return list;
    }
    void openList()
    {
        list->Open();
        opened = true;
    }
    void showActive()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitActive(window));
    }
    // Paints the list once, as a redraw would.
    QImage paint() { return window->grab().toImage(); }

    void mouseTo(int x, int y)
    {
        // The given point is in list coordinates; subtracting the viewport's offset makes it a
        // viewport point. The move goes straight to the viewport with no button held, so no real
        // pointer or active window is needed.
        const QPointF at = QPointF(x, y) - QPointF(list->viewport()->pos());
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
    }
    void enter()
    {
        // The enter event goes to the list itself, not its viewport, at (1, 1) in every coordinate
        // space.
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(list, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(list, &event);
    }

    // Timers in these tests fire only when clock.advance is called, which is what lets the 99 / 1
    // ms and 1999 / 1 ms steps be exact.
    fw::ManualClock clock;
    QPointer<fw::Window> window;
    QPointer<Aqua> list;
    // Set by openList and cleared by tests that close the list themselves, so TearDown never
    // closes twice.
    bool opened = false;
};

TEST_F(KLListboxForAquaTest, SettersWorkBeforeTheSetUpWhichAppliesThemAndRaisesOpenBeforePlacingTheBackground)
{
    makeList(5, false);
    QStringList journal;
    list->styleChangedHandler = [&] { journal << "styleChanged"; };
    list->OpenHandler = [&] {
        journal << QStringLiteral("Open rows %1").arg(list->rowBackgroundCount());
    };
    // The four setters before Open raise styleChanged only once, and the background box stays
    // hidden until the list is opened.
    list->setBackgroundStyle(Aqua::backgroundStyleValues::alternating);
    list->setBorderStyle(Aqua::borderStyleValues::none);
    list->setHasBorder(true);
    list->setSelectionColor(QColor(Qt::red));
    EXPECT_EQ(journal, QStringList{"styleChanged"});
    EXPECT_TRUE(list->backgroundBoxHidden());

    journal.clear();
    openList();
    // The scroll bar style is applied again first; the row boxes come after the owner's Open.
    EXPECT_EQ(journal, (QStringList{"styleChanged", "Open rows 0"}));
    // The owner's Open sees 0 row boxes; they exist only afterwards.
    EXPECT_EQ(list->rowBackgroundCount(), 12);
    // Border style none wins over setHasBorder(true), even though it was set first.
    EXPECT_FALSE(list->hasBorder());
    EXPECT_EQ(list->borderStyle(), Aqua::borderStyleValues::none);
    EXPECT_EQ(list->selectionColor().value<QColor>(), QColor(Qt::red));

    // backgroundColor keeps what was assigned; anything but a colour means the system's.
    list->setBackgroundColor(QStringLiteral("blue"));
    EXPECT_EQ(list->backgroundColor().toString(), "blue");
    // "blue" is a string rather than a colour, so the solid fill takes the first of the system's
    // alternating colours.
    list->setBackgroundStyle(Aqua::backgroundStyleValues::solid);
    EXPECT_EQ(list->backgroundBoxFill(),
              ns::cast<ns::Color>(AppKit::NSColor_alternatingContentBackgroundColors()->objectAtIndex(0))->rgb());
}

TEST_F(KLListboxForAquaTest, HoverRaisesRowEventsInOrder)
{
    makeList(3);
    QStringList journal;
    list->mouseEnterHandler = [&] { journal << "enter"; };
    list->mouseExitHandler = [&] { journal << "exit"; };
    list->mouseMoveHandler = [&](int, int) { journal << "move"; };
    list->mouseEnteredRowHandler = [&](int row) { journal << QStringLiteral("enteredRow %1").arg(row); };
    list->mouseExitedRowHandler = [&](int row) { journal << QStringLiteral("exitedRow %1").arg(row); };
    window->show();
    // 5 pixels into row 2 below the viewport's top; belowRows lands in row 3, which doesn't exist
    // with 3 rows.
    const int rowTwo = list->viewport()->y() + 2 * list->RowHeight() + 5;
    const int belowRows = list->viewport()->y() + 3 * list->RowHeight() + 5;

    enter();
    mouseTo(30, rowTwo);
    mouseTo(60, rowTwo);
    mouseTo(30, belowRows);
    leave();
    // move comes before the row event; a second move inside the same row raises no row event.
    // Reaching the empty area exits row 2 and enters row -1, and leaving then raises only exit.
    EXPECT_EQ(journal, (QStringList{"enter", "move", "enteredRow 2", "move", "move", "exitedRow 2",
                                    "enteredRow -1", "exit"}));

    journal.clear();
    // This time the pointer leaves while over row 2, so exit comes first and exitedRow 2 follows
    // it.
    mouseTo(30, rowTwo);
    leave();
    EXPECT_EQ(journal, (QStringList{"move", "enteredRow 2", "exit", "exitedRow 2"}));
}

TEST_F(KLListboxForAquaTest, FocusIsSettled100msAfterItIsLostAndChoosesTheSelectionColour)
{
    makeList(4);
    auto* other = new QLineEdit(window);
    other->setGeometry(10, 220, 100, 24);
    other->show();
    // Row 1 is selected and the focus is sent elsewhere, then 100 ms pass so the list starts out
    // settled as unfocused.
    list->setListIndex(1);
    showActive();
    other->setFocus();
    clock.advance(100);
    QStringList journal;
    list->gotFocusHandler = [&] { journal << "gotFocus"; };
    list->lostFocusHandler = [&] { journal << "lostFocus"; };

    list->setFocus();
    // Gaining the focus is reported at once, with no delay.
    EXPECT_EQ(journal, QStringList{"gotFocus"});
    paint();
    const QColor emphasized = list->rowBackgroundFill(1);
    EXPECT_EQ(emphasized, AppKit::NSColor_selectedContentBackgroundColor()->rgb());

    other->setFocus();
    EXPECT_EQ(journal, (QStringList{"gotFocus", "lostFocus"}));
    // The selection keeps its focused look for 99 ms after the loss and drops it at exactly 100.
    clock.advance(99);
    EXPECT_TRUE(list->hasFocusForSelection());
    clock.advance(1);
    EXPECT_FALSE(list->hasFocusForSelection());
    paint();
    EXPECT_EQ(list->rowBackgroundFill(1), AppKit::NSColor_unemphasizedSelectedContentBackgroundColor()->rgb());

    // The window itself holding the focus gives it back to the list.
    list->setFocus();
    // Focus moved to the window itself returns to the list once the 100 ms pass, and the
    // emphasized colour comes back.
    window->setFocus();
    clock.advance(100);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(list->hasFocusForSelection());
    paint();
    EXPECT_EQ(list->rowBackgroundFill(1), emphasized);
    // Unselected rows keep the alternating colours' slots; the row past the last is never selected.
    list->setListIndex(-1);
    list->setBackgroundStyle(Aqua::backgroundStyleValues::alternating);
    paint();
    const auto colors = AppKit::NSColor_alternatingContentBackgroundColors();
    // Slots 0, 1 and 5 take colours 0, 1 and 1 (slot % 2); slot 5 lies past the 4 rows.
    for (int slot : {0, 1, 5})
        EXPECT_EQ(list->rowBackgroundFill(slot), ns::cast<ns::Color>(colors->objectAtIndex(slot % 2))->rgb()) << slot;
}

TEST_F(KLListboxForAquaTest, OverlayScrollBarsFade2000msAfterTheLastScroll)
{
    makeList(40);
    window->show();
    // The first 2500 ms let any fade begun by showing the list finish, so every later step starts
    // from alpha 0.
    clock.advance(2000);
    clock.advance(500);
    ASSERT_FALSE(list->fadePending());
    ASSERT_EQ(list->scrollbarsAlpha(), 0.0);

    list->setScrollPosition(3);
    EXPECT_EQ(list->scrollbarsAlpha(), 1.0);
    clock.advance(1500);
    // The second scroll at 1500 ms restarts the count: the fade is due 2000 ms after 6 was set,
    // not after 3.
    list->setScrollPosition(6);  // pushes the fade back
    clock.advance(1999);
    EXPECT_TRUE(list->fadePending());
    EXPECT_EQ(list->scrollbarsAlpha(), 1.0);
    // fadePending clears as the fade starts; alpha then falls to 0 over the next 500 ms.
    clock.advance(1);
    EXPECT_FALSE(list->fadePending());
    clock.advance(500);
    EXPECT_EQ(list->scrollbarsAlpha(), 0.0);

    // The pointer over the list keeps the bars; leaving starts the count again.
    list->setScrollPosition(2);
    // While the pointer is over the list no fade waits, however long the clock runs.
    enter();
    EXPECT_FALSE(list->fadePending());
    clock.advance(5000);
    EXPECT_EQ(list->scrollbarsAlpha(), 1.0);
    leave();
    EXPECT_TRUE(list->fadePending());

    // A hidden list starts no fade, and one that goes off while hidden fades nothing.
    list->hide();
    clock.advance(2000);
    EXPECT_FALSE(list->fadePending());
    EXPECT_EQ(list->scrollbarsAlpha(), 1.0);
    list->scrollbarsFlash();
    EXPECT_FALSE(list->fadePending());
    list->show();

    // Legacy bars never fade; closing drops a pending fade.
    list->setScrollbarStyle(AppKit::NSScrollerStyleValue(0));
    EXPECT_FALSE(list->fadePending());
    EXPECT_TRUE(list->shouldDrawTrack());
    // An unknown style 7 is stored as given but gives no overlay; switching back to 1 starts a
    // fade again.
    list->setScrollbarStyle(AppKit::NSScrollerStyleValue(7));
    EXPECT_EQ(list->scrollbarStyle(), AppKit::NSScrollerStyleValue(7));
    EXPECT_FALSE(list->overlaysContent());
    list->setScrollbarStyle(AppKit::NSScrollerStyleValue(1));
    EXPECT_TRUE(list->fadePending());
    // Closing cancels the pending fade; opened is cleared so TearDown won't close again.
    list->Close();
    opened = false;
    EXPECT_FALSE(list->fadePending());
}

TEST_F(KLListboxForAquaTest, RowDataTravelsWithItsRow)
{
    makeList(3);
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::green);

    // Before anything is set, a row has no tag, no picture, no control and a left control
    // alignment.
    EXPECT_FALSE(list->rowTag(1).isValid());
    EXPECT_TRUE(list->RowImageAt(1).isNull());
    EXPECT_EQ(list->rowControl(1), nullptr);
    EXPECT_EQ(list->rowControlAlignment(1), Aqua::rowControlAlignmentValues::left);

    // rowTag and RowTagAt, rowPicture and RowImageAt are both read here against what was set on
    // row 1.
    list->setRowTagAt(1, QStringLiteral("tagged"));
    EXPECT_EQ(list->rowTag(1).toString(), "tagged");
    EXPECT_TRUE(list->rowPicture(1).isNull());
    list->setRowPicture(1, picture);
    EXPECT_EQ(list->RowImageAt(1), picture);
    EXPECT_EQ(list->RowTagAt(1).toString(), "tagged");

    // Inserting at 0 moves every row down by one: the tag and picture follow old row 1 to row 2,
    // and the new row 1, the old row 0, has none.
    list->InsertRow(0, {QStringLiteral("new")});
    EXPECT_FALSE(list->rowTag(1).isValid());
    EXPECT_EQ(list->rowTag(2).toString(), "tagged");
    EXPECT_EQ(list->RowImageAt(2), picture);
}

TEST_F(KLListboxForAquaTest, ControlsInRowsAreAddedMovedRemovedAndHiddenOutOfView)
{
    makeList(30);
    window->show();
    auto* button = new fw::PushButton(window);
    button->setBounds(0, 0, 40, 16);
    auto* other = new fw::PushButton(window);
    other->setBounds(0, 0, 40, 16);

    // Adding reparents the control to the list and shows it.
    list->rowControlAdd(2, button, Aqua::rowControlAlignmentValues::left);
    EXPECT_EQ(list->rowControl(2), button);
    EXPECT_TRUE(button->widget().isVisible());
    EXPECT_EQ(button->widget().parentWidget(), list.data());
    // Top of row 2 in window coordinates; the control should land about 2 below it, within a
    // tolerance of 2.
    const int rowTop = list->Top() + list->viewport()->y() + 2 * list->RowHeight();
    EXPECT_NEAR(button->Top(), rowTop + 2, 2);
    // A left control pushes its row's cell text by its width 40 plus 4 beyond the column's own
    // offset.
    EXPECT_EQ(list->CellAlignmentOffsetAt(2, 0), list->ColumnAlignmentOffsetAt(0) + 40 + 4);

    struct Failure {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // Each failing call must throw InvalidParentException with the given text and leave the
    // control on row 2.
    const Failure failures[] = {
        {"second control", [&] { list->rowControlAdd(2, other, Aqua::rowControlAlignmentValues::right); },
         "Row 2 already has a control"},
        {"move from an empty row", [&] { list->rowControlMoveToRow(4, 5); }, "Row 4 doesn't have a control"},
        {"move onto its own row", [&] { list->rowControlMoveToRow(2, 2); }, "Row 2 already has a control"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        try {
            f.call();
            ADD_FAILURE() << "no exception";
        } catch (const InvalidParentException& e) {
            EXPECT_STREQ(e.what(), f.message);
        }
        EXPECT_EQ(list->rowControl(2), button);
    }
    // Removing from a row without a control throws a different exception type.
    EXPECT_THROW(list->rowControlRemove(4), ns::NilObjectException);

    list->rowControlMoveToRow(2, 3);
    EXPECT_EQ(list->rowControl(2), nullptr);
    EXPECT_EQ(list->rowControl(3), button);
    EXPECT_NEAR(button->Top(), rowTop + list->RowHeight() + 2, 2);

    // Scrolling the row out of view hides the control at the next paint; back in view,
    // its row's paint shows it again.
    paint();
    // Scrolling by 6 rows takes row 3 out of view; the control hides only when the next paint
    // runs.
    list->setScrollPosition(6);
    paint();
    EXPECT_TRUE(button->widget().isHidden());
    EXPECT_EQ(list->visibleControlCount(), 0);
    list->setScrollPosition(0);
    paint();
    EXPECT_FALSE(button->widget().isHidden());

    // Removing hides the control and empties the row, while the row keeps the right alignment it
    // was added with.
    list->rowControlAdd(5, other, Aqua::rowControlAlignmentValues::right);
    list->rowControlRemove(5);
    EXPECT_TRUE(other->widget().isHidden());
    EXPECT_EQ(list->rowControl(5), nullptr);
    EXPECT_EQ(list->rowControlAlignment(5), Aqua::rowControlAlignmentValues::right);
}

TEST_F(KLListboxForAquaTest, ScrollingRaisesScrollChangedOnceFromTheFirstVisibleRow)
{
    makeList(40);
    window->show();
    int changes = 0;
    list->scrollChangedHandler = [&] { ++changes; };
    paint();
    EXPECT_EQ(changes, 0);
    // The first paint raises nothing. After a scroll the next paint raises scrollChanged once, and
    // a second paint with the same first visible row raises nothing more.
    list->setScrollPosition(4);
    paint();
    paint();
    EXPECT_EQ(changes, 1);
}

TEST_F(KLListboxForAquaTest, TheConcealerOfTheListsOwnWindowFreezesTheRowColours)
{
    makeList(3);
    // followConcealer is the one tinting value where the concealer's state decides whether row
    // colours are fixed.
    list->setWallpaperTinting(Aqua::wallpaperTintingValues::followConcealer);
    paint();
    ASSERT_FALSE(list->colorsNeedUpdate());
    ASSERT_FALSE(list->rowColorsAreFixedCopies());

    // A concealer message naming another widget must leave the colours alone.
    QWidget stranger;
    klNotificationCenter::send(QString::fromLatin1(Aqua::kConcealerChangedMessage), true,
                               QVariant::fromValue<QObject*>(&stranger));
    clock.advance(1);
    EXPECT_FALSE(list->colorsNeedUpdate());

    // A message naming the list's own window marks the colours for update after a tick, and the
    // next paint makes the row colours fixed copies.
    klNotificationCenter::send(QString::fromLatin1(Aqua::kConcealerChangedMessage), true,
                               QVariant::fromValue(window.data()));
    clock.advance(1);
    EXPECT_TRUE(list->colorsNeedUpdate());
    paint();
    EXPECT_TRUE(list->rowColorsAreFixedCopies());

    // The concealer going away makes the next paint use live colours again.
    klNotificationCenter::send(QString::fromLatin1(Aqua::kConcealerChangedMessage), false,
                               QVariant::fromValue(window.data()));
    clock.advance(1);
    paint();
    EXPECT_FALSE(list->rowColorsAreFixedCopies());

    // A list that allows the tint only notes the concealer's state.
    list->setWallpaperTinting(Aqua::wallpaperTintingValues::allowed);
    paint();
    klNotificationCenter::send(QString::fromLatin1(Aqua::kConcealerChangedMessage), true,
                               QVariant::fromValue(window.data()));
    clock.advance(1);
    EXPECT_FALSE(list->colorsNeedUpdate());
}

// A sheet of the list as the program shows it: light and dark, with and without the
// focus, a selected row and a control in a row.
TEST_F(KLListboxForAquaTest, Screenshots)
{
    // Builds a window with a filter field below an inset, rounded, alternating list with a header
    // and six rows. Row 0 gets a picture, row 3 a right-aligned Stop button, and row 1 is
    // selected. The focus goes to the list or to the field, and the second grab becomes the shot.
    auto listWindow = [](bool focused, QImage& shot) {
        auto* w = fw::Window::create<fw::Window>();
        w->resize(320, 236);
        auto* field = new QLineEdit(w);
        field->setGeometry(10, 206, 300, 24);
        field->setPlaceholderText(QStringLiteral("Filter"));
        w->setFocusPolicy(Qt::StrongFocus);
        auto* l = new Aqua(w, 2);
        l->setBounds(10, 10, 300, 190);
        l->setHeaderAt(0, QStringLiteral("Process"));
        l->setHeaderAt(1, QStringLiteral("CPU"));
        l->setHasHeader(true);
        l->setBackgroundStyle(Aqua::backgroundStyleValues::alternating);
        l->setRowStyle(Aqua::rowStyleValues::inset);
        l->setBorderStyle(Aqua::borderStyleValues::rounded);
        for (int row = 0; row < 6; ++row)
            l->AddRow({QStringLiteral("Process %1").arg(row + 1), QStringLiteral("%1.0 %").arg(12 - row)});
        l->Open();
        QImage icon(14, 14, QImage::Format_ARGB32);
        icon.fill(QColor(255, 149, 0));
        l->setRowPicture(0, icon);
        auto* button = new fw::PushButton(w);
        button->setText(QStringLiteral("Stop"));
        button->setBounds(0, 0, 48, 18);
        l->rowControlAdd(3, button, Aqua::rowControlAlignmentValues::right);
        l->setListIndex(1);
        w->show();
        w->activateWindow();
        waitActive(w);
        if (focused)
            l->setFocus();
        else
            field->setFocus();
        // The lambda captures nothing, so it steps the scheduler directly; 100 ms lets the focus
        // settle as in the focus test.
        fw::Scheduler::instance().advance(100);
        // The first grab paints once, so paint-time changes such as showing the row control are in
        // place for the grab that is kept.
        w->grab();
        shot = w->grab().toImage();
        l->Close();
        delete w;
    };

    QImage shots[4];
    // Each colour scheme is applied before its two shots, and light is set again at the end so
    // later tests start from light.
    KIV::DesktopSettings::instance().setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersLight);
    KIV::followDesktopAppearance(false);
    listWindow(true, shots[0]);
    listWindow(false, shots[1]);
    KIV::DesktopSettings::instance().setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersDark);
    KIV::followDesktopAppearance(false);
    listWindow(true, shots[2]);
    listWindow(false, shots[3]);
    KIV::DesktopSettings::instance().setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersLight);
    KIV::followDesktopAppearance(false);

    // Cell size in device-independent pixels; drawing a high-DPI shot into a cell-sized rect
    // scales it down to fit.
    const QSize cell = shots[0].size() / shots[0].devicePixelRatio();
    QImage sheet(cell.width() * 2, cell.height() * 2, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        // Columns are focused then unfocused (i % 2); rows are light then dark (i / 2).
        for (int i = 0; i < 4; ++i)
            painter.drawImage(QRect(QPoint((i % 2) * cell.width(), (i / 2) * cell.height()), cell), shots[i]);
    }
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    ASSERT_TRUE(sheet.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/listbox-aqua-sheet.png")));

    // The selected row (slot 1 below the header) differs between focused and not.
    const QPoint selectedRow(150, 58);
    // The point must differ between the focused and unfocused light shots, and between the light
    // and dark focused shots.
    EXPECT_NE(shots[0].pixelColor(selectedRow), shots[1].pixelColor(selectedRow));
    EXPECT_NE(shots[0].pixelColor(selectedRow), shots[2].pixelColor(selectedRow));
}

}
