/*
 * Exercises fw::ListBox through its public calls. The first test adds and inserts rows, reads
 * cells and tags back (including indexes outside the rows) and moves the list index, counting
 * calls to the change handler. It then removes rows and checks that later rows and their tags
 * shift up. The second test checks that both scroll bars are fw::Scroller objects and that the box
 * reports itself opaque.
 */
#include "fw/ui/ListBox.h"
#include "fw/ui/Scroller.h"

#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

TEST(ListBox, RowsCellsTagsAndSelection)
{
    // Two columns: the first row below passes three cells and the second passes only one.
    fw::ListBox listbox(nullptr, 2);
    listbox.setHasHeader(true);
    listbox.setHeaderAt(1, "State");
    EXPECT_EQ(listbox.HeaderAt(1), "State");
    int changes = 0;
    listbox.ChangeHandler = [&changes] { ++changes; };

    EXPECT_EQ(listbox.AddRow({"Wi-Fi", "on", "ignored"}), 0);
    EXPECT_EQ(listbox.AddRow({"<b>Bluetooth</b>"}), 1);
    // Inserting at 0 pushes Wi-Fi to row 1 and Bluetooth to row 2, which is why the reads below
    // use those indexes. LastAddedRowIndex reports the inserted position, not the end of the list.
    listbox.InsertRow(0, {"Music"});
    EXPECT_EQ(listbox.LastAddedRowIndex(), 0);
    ASSERT_EQ(listbox.RowCount(), 3);
    EXPECT_EQ(listbox.CellTextAt(1, 1), "on");
    EXPECT_EQ(listbox.CellTextAt(2, 0), "<b>Bluetooth</b>");
    // A cell the row never supplied reads back as empty text. Markup is stored verbatim.
    EXPECT_EQ(listbox.CellTextAt(2, 1), "");
    EXPECT_EQ(listbox.CellTextAt(3, 0), "") << "outside the rows";
    listbox.setRowTagAt(1, 42);
    EXPECT_EQ(listbox.RowTagAt(1).toInt(), 42);
    EXPECT_FALSE(listbox.RowTagAt(7).isValid());

    EXPECT_EQ(listbox.ListIndex(), -1);
    listbox.setListIndex(1);
    EXPECT_EQ(listbox.ListIndex(), 1);
    EXPECT_TRUE(listbox.RowSelectedAt(1));
    listbox.setListIndex(-1);
    EXPECT_EQ(listbox.ListIndex(), -1);
    // Two changes are counted, one for setting index 1 and one for going back to -1.
    EXPECT_EQ(changes, 2);

    // Row 0 is removed, so Wi-Fi moves up to row 0 and its tag 42 moves with it.
    listbox.RemoveRowAt(0);
    EXPECT_EQ(listbox.CellTextAt(0, 0), "Wi-Fi");
    EXPECT_EQ(listbox.RowTagAt(0).toInt(), 42);
    listbox.RemoveAllRows();
    EXPECT_EQ(listbox.RowCount(), 0);
    EXPECT_EQ(listbox.LastAddedRowIndex(), -1);
}

TEST(ListBox, ScrollsWithFrameworkScrollersAndIsOpaqueByItself)
{
    fw::ListBox listbox(nullptr);
    EXPECT_NE(dynamic_cast<fw::Scroller*>(listbox.verticalScrollBar()), nullptr);
    EXPECT_NE(dynamic_cast<fw::Scroller*>(listbox.horizontalScrollBar()), nullptr);
    EXPECT_TRUE(listbox.isOpaqueView());
}

}
