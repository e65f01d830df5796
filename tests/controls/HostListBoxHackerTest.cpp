/*
 * Checks HostListBoxHacker, which after hack() makes every fw::ListBox non-opaque. For list boxes
 * registered with callbacks, it forwards hide, unhide, frame and appearance changes and focus-ring
 * mask drawing to those callbacks. Each registration takes a numbered slot, read back with slotOf;
 * unregistering frees it, and freed slots are handed out again oldest-freed first. The fixture
 * paints its window yellow so a see-through list box can be checked by pixel, and newListBox
 * records each list box so TearDown can unregister it. recording() builds callbacks that log their
 * names, and listBoxMaskCoverage measures how much of the viewport a mask draw covers.
 */
#include "controls/integration/HostListBoxHacker.h"

#include "bridge/nsObject.h"
#include "fw/ui/ListBox.h"
#include "fw/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

class HostListBoxHackerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test, so it is called again for every test in the process.
        HostListBoxHacker::hack();
        window = fw::Window::create<fw::Window>();
        window->resize(240, 160);
        // A yellow, auto-filled background is what shows through a non-opaque list box, and the
        // pixel check below the rows looks for exactly that colour.
        QPalette yellow = window->palette();
        yellow.setColor(QPalette::Window, Qt::yellow);
        window->setPalette(yellow);
        window->setAutoFillBackground(true);
    }
    void TearDown() override
    {
        // Unregister before deleting the window, which as parent takes the list boxes with it, so
        // no slot stays taken by a list box that no longer exists.
        for (fw::ListBox* listbox : made)
            HostListBoxHacker::unregisterListbox(listbox);
        // window is a QPointer, so this is a no-op if the window is already gone.
        delete window;
    }

    fw::ListBox* newListBox()
    {
        auto* listbox = new fw::ListBox(window, 2);
        listbox->setBounds(10, 10, 150, 100);
        // Recorded for TearDown; every list box a test makes goes through here so that it gets
        // unregistered.
        made.push_back(listbox);
        return listbox;
    }

    // Callbacks that write their name into journal.
    HostListBoxCallbacks recording(QStringList& journal, std::optional<bool> drawsMask)
    {
        HostListBoxCallbacks callbacks;
        // Without a value no mask callback is set at all, which is the "none" case of the mask
        // test.
        if (drawsMask) {
            callbacks.drawFocusRingMask = [&journal, drawn = *drawsMask](QPainter& context) {
                journal << "mask";
                // A 10 × 10 square is 100 pixels, the coverage the mask test expects when the
                // callback reports that it drew.
                context.fillRect(0, 0, 10, 10, Qt::black);
                // The returned flag tells the hacker whether the callback drew the mask; when it
                // is false the mask test expects the whole bounds filled anyway.
                return drawn;
            };
        }
        callbacks.viewDidChangeEffectiveAppearance = [&journal] { journal << "appearance"; };
        callbacks.viewDidHide = [&journal] { journal << "hide"; };
        callbacks.frameChanged = [&journal] { journal << "frame"; };
        callbacks.viewDidUnhide = [&journal] { journal << "unhide"; };
        return callbacks;
    }

    QPointer<fw::Window> window;
    std::vector<fw::ListBox*> made;
};

// What the list box's focus-ring mask covers, as the share of its rows' area.
double listBoxMaskCoverage(fw::ListBox& listbox)
{
    // Sized to the viewport, not the whole list box, so coverage is measured against the rows'
    // area; it starts transparent so only painted pixels count.
    QImage mask(listbox.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        HostListBoxHacker::handleDrawFocusRingMask(&listbox, painter);
    }
    int covered = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            covered += qAlpha(mask.pixel(x, y)) != 0;
    // Share of pixels with any alpha: 1.0 when the whole viewport is filled, 100 / area when only
    // the callback's 10 × 10 square is.
    return double(covered) / (mask.width() * mask.height());
}

TEST_F(HostListBoxHackerTest, EveryListBoxLetsItsParentShowThrough)
{
    fw::ListBox* listbox = newListBox();
    listbox->AddRow({"Wi-Fi", "on"});
    window->show();
    EXPECT_FALSE(listbox->isOpaqueView());
    const QImage shown = window->grab().toImage();
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    shown.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/listbox-not-opaque.png"));
    // (80, 60) lies inside the list box (10..160 × 10..110) but below its single row, so yellow
    // there means neither the list box nor its viewport painted over the window.
    EXPECT_EQ(shown.pixelColor(80, 60), QColor(Qt::yellow)) << "below the rows the window shows through";
}

TEST_F(HostListBoxHackerTest, AnUnregisteredListBoxGetsTheDefaults)
{
    fw::ListBox* listbox = newListBox();
    window->show();
    // -1 is the slot of a list box that was never registered.
    EXPECT_EQ(HostListBoxHacker::slotOf(*listbox), -1);
    // With no callbacks the hacker fills the whole viewport as the mask.
    EXPECT_DOUBLE_EQ(listBoxMaskCoverage(*listbox), 1.0);
    // Hide, show, resize and a palette change on an unregistered list box must neither call
    // anything nor throw.
    listbox->hide();
    listbox->show();
    listbox->resize(120, 90);
    QEvent palette(QEvent::PaletteChange);
    QApplication::sendEvent(listbox, &palette);  // nothing to call, nothing fails
}

TEST_F(HostListBoxHackerTest, TheViewsMessagesReachTheirCallbacks)
{
    fw::ListBox* listbox = newListBox();
    window->show();
    QStringList journal;
    HostListBoxHacker::registerListbox(listbox, recording(journal, true));

    listbox->hide();
    listbox->show();
    // The resize and the move then log one frame each.
    listbox->show();  // already shown: no second notice
    listbox->resize(120, 90);
    listbox->move(20, 20);
    QEvent palette(QEvent::PaletteChange);
    QApplication::sendEvent(listbox, &palette);
    EXPECT_EQ(journal, (QStringList{"hide", "unhide", "frame", "frame", "appearance"}));
}

TEST_F(HostListBoxHackerTest, TheBoundsAreFilledUnlessTheCallbackDrewTheMask)
{
    struct Case {
        std::optional<bool> drawsMask;  // none: no callback
        double coverage;
    };
    // draws: only the callback's square counts; declines: the square was drawn but the callback
    // returned false, so the bounds are filled too; none: no callback, so the bounds are filled.
    for (const Case& c : {Case{true, 0.0}, Case{false, 1.0}, Case{std::nullopt, 1.0}}) {
        SCOPED_TRACE(c.drawsMask ? (*c.drawsMask ? "draws" : "declines") : "none");
        fw::ListBox* listbox = newListBox();
        QStringList journal;
        HostListBoxHacker::registerListbox(listbox, recording(journal, c.drawsMask));
        const double area = listbox->viewport()->width() * listbox->viewport()->height();
        // Either full coverage or the square's share; a 140 × 90 viewport, say, would give 100 /
        // 12600.
        const double expected = c.coverage == 1.0 ? 1.0 : 100.0 / area;
        EXPECT_DOUBLE_EQ(listBoxMaskCoverage(*listbox), expected);
    }
}

TEST_F(HostListBoxHackerTest, FreedSlotsAreReusedFirstFreedFirst)
{
    fw::ListBox* a = newListBox();
    fw::ListBox* b = newListBox();
    fw::ListBox* c = newListBox();
    for (fw::ListBox* listbox : {a, b, c})
        HostListBoxHacker::registerListbox(listbox, {});
    // Slots are compared relative to a's, so the test assumes consecutive numbering, not a start
    // at zero.
    const int first = HostListBoxHacker::slotOf(*a);
    EXPECT_EQ(HostListBoxHacker::slotOf(*b), first + 1);
    EXPECT_EQ(HostListBoxHacker::slotOf(*c), first + 2);

    HostListBoxHacker::unregisterListbox(b);
    HostListBoxHacker::unregisterListbox(a);
    // b's slot (first + 1) is freed before a's (first); the duplicate call must leave that order
    // untouched.
    HostListBoxHacker::unregisterListbox(a);  // a second time does nothing
    EXPECT_EQ(HostListBoxHacker::slotOf(*a), -1);

    fw::ListBox* d = newListBox();
    fw::ListBox* e = newListBox();
    fw::ListBox* f = newListBox();
    for (fw::ListBox* listbox : {d, e, f})
        HostListBoxHacker::registerListbox(listbox, {});
    // Reuse follows the order of freeing: d takes b's old slot, e takes a's, and f, finding none
    // free, gets the next new slot after c's.
    EXPECT_EQ(HostListBoxHacker::slotOf(*d), first + 1);
    EXPECT_EQ(HostListBoxHacker::slotOf(*e), first);
    EXPECT_EQ(HostListBoxHacker::slotOf(*f), first + 3);
}

TEST_F(HostListBoxHackerTest, AnUnregisteredListBoxHearsNothingMore)
{
    fw::ListBox* listbox = newListBox();
    window->show();
    QStringList journal;
    HostListBoxHacker::registerListbox(listbox, recording(journal, true));
    // After unregistering, none of the logged notices arrive and the mask falls back to a full
    // fill.
    HostListBoxHacker::unregisterListbox(listbox);
    listbox->hide();
    listbox->show();
    listbox->resize(100, 70);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_DOUBLE_EQ(listBoxMaskCoverage(*listbox), 1.0);
}

TEST_F(HostListBoxHackerTest, NullListBoxes)
{
    // Null is rejected with the bridge's nil-object exception rather than ignored.
    EXPECT_THROW(HostListBoxHacker::registerListbox(nullptr, {}), ns::NilObjectException);
    EXPECT_THROW(HostListBoxHacker::unregisterListbox(nullptr), ns::NilObjectException);
}

}
