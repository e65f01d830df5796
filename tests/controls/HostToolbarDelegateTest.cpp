/*
 * Checks HostToolbarDelegate, which after hack() lets a delegate created on a window supply the
 * items its window's toolbar inserts, through the itemForIdentifier and willAddItem callbacks.
 * ToolbarWindow declares two items of its own and can attach a delegate whose callback logs each
 * identifier with + or - for willBeInserted. That callback returns no item for "missing", throws
 * for "broken" and otherwise makes a new action. Toolbars with no delegate, a closed one or a
 * deleted one are expected to fall back to their declared items. The fixture counts exceptions
 * passed to the framework's unhandled-exception handler, so a throwing callback shows up as
 * reported, not propagated.
 */
#include "controls/integration/HostToolbarDelegate.h"

#include "fw/Scheduler.h"
#include "fw/ui/Toolbar.h"
#include "fw/ui/Window.h"

#include <QAction>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A window with a toolbar of two declared items and, when asked, the control that takes
// over the toolbar's items.
class ToolbarWindow : public fw::Window {
public:
    explicit ToolbarWindow(bool withDelegate, bool withToolbar = true)
    {
        if (withToolbar) {
            toolbar = new fw::Toolbar(this);
            toolbar->AddItem("history", "History");
            toolbar->AddItem("notes", "Notes");
        }
        if (withDelegate) {
            delegate = new HostToolbarDelegate(this);
            // Each call is logged first, so the asked list shows every request, including those
            // that give no item.
            delegate->itemForIdentifier = [this](const QString& identifier, bool willBeInserted) -> QAction* {
                asked << identifier + (willBeInserted ? "+" : "-");
                if (identifier == "missing")
                    return nullptr;
                if (identifier == "broken")
                    throw std::runtime_error("no item");
                // Parented to the window, so the window's deletion frees the action.
                auto* item = new QAction("own " + identifier, this);
                return item;
            };
            delegate->willAddItem = [this](QAction* item) { added << item->text(); };
        }
    }

    fw::Toolbar* toolbar = nullptr;
    HostToolbarDelegate* delegate = nullptr;
    QStringList asked;
    QStringList added;
};

class HostToolbarDelegateTest : public testing::Test {
protected:
    void SetUp() override
    {
        HostToolbarDelegate::hack();
        // Counts failures the toolbar reports instead of throwing; the handler is cleared in
        // TearDown because it captures this fixture.
        fw::setUnhandledExceptionHandler([this](std::exception_ptr) { ++unhandled; });
    }
    void TearDown() override
    {
        fw::setUnhandledExceptionHandler(nullptr);
        // Entries are QPointers, null for windows already gone, and deleting null is a no-op.
        for (auto& window : windows)
            delete window;
    }
    ToolbarWindow* open(bool withDelegate, bool withToolbar = true)
    {
        auto* window = fw::Window::create<ToolbarWindow>(withDelegate, withToolbar);
        windows.push_back(window);
        return window;
    }

    std::vector<QPointer<ToolbarWindow>> windows;
    int unhandled = 0;
};

TEST_F(HostToolbarDelegateTest, AToolbarWithoutAControlMakesItsOwnItems)
{
    ToolbarWindow* window = open(false);
    window->toolbar->insertItemWithItemIdentifier("notes", 0);
    // "unknown" has no declared item, so it adds nothing: the count of 3 is the two declared items
    // plus "notes".
    window->toolbar->insertItemWithItemIdentifier("unknown", 0);
    ASSERT_EQ(window->toolbar->Count(), 3);
    EXPECT_EQ(window->toolbar->ItemName(0), "notes");
    EXPECT_EQ(window->toolbar->Item(0)->text(), "Notes");
    // The toolbar's own item for a declared identifier, made without any delegate involved.
    QAction* own = window->toolbar->oldItemForItemIdentifier("history", false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->text(), "History");
    QString chosen;
    window->toolbar->ActionHandler = [&chosen](const QString& name) { chosen = name; };
    // Triggering an item hands its identifier, not its text, to ActionHandler.
    window->toolbar->Item(0)->trigger();
    EXPECT_EQ(chosen, "notes");
}

TEST_F(HostToolbarDelegateTest, TheRegisteredControlMakesTheItemsOfItsOwnToolbarOnly)
{
    ToolbarWindow* plain = open(false);
    ToolbarWindow* owned = open(true);
    ASSERT_TRUE(owned->delegate->Ready());
    EXPECT_EQ(owned->delegate->toolbarHandle(), owned->toolbar);

    // Asks the callback with willBeInserted true; "missing" returns null, so it adds no item and
    // willAddItem is not called for it.
    owned->delegate->insertItemWithItemIdentifier("notes", 0);
    owned->delegate->insertItemWithItemIdentifier("missing", 0);
    ASSERT_EQ(owned->toolbar->Count(), 3);
    EXPECT_EQ(owned->toolbar->Item(0)->text(), "own notes");
    // The item's text comes from the callback, while its name stays the identifier asked for.
    EXPECT_EQ(owned->toolbar->ItemName(0), "notes");
    EXPECT_EQ(owned->asked, (QStringList{"notes+", "missing+"}));
    EXPECT_EQ(owned->added, QStringList{"own notes"});

    plain->toolbar->insertItemWithItemIdentifier("history", 2);
    EXPECT_EQ(plain->toolbar->Item(2)->text(), "History");
    EXPECT_EQ(owned->asked.size(), 2) << "another window's toolbar never reaches the control";
}

TEST_F(HostToolbarDelegateTest, AClosedOrGoneControlLeavesTheToolbarToItself)
{
    ToolbarWindow* window = open(true);
    // Once closed, the delegate is not asked and the declared item is used.
    window->delegate->Close();
    window->toolbar->insertItemWithItemIdentifier("history", 0);
    EXPECT_EQ(window->toolbar->Item(0)->text(), "History");
    EXPECT_TRUE(window->asked.isEmpty());

    ToolbarWindow* other = open(true);
    // Deleting the delegate outright has the same effect as closing it.
    delete other->delegate;
    other->toolbar->insertItemWithItemIdentifier("notes", 0);
    EXPECT_EQ(other->toolbar->Item(0)->text(), "Notes");
}

TEST_F(HostToolbarDelegateTest, FailuresAndMissingHandlersGiveNoItem)
{
    ToolbarWindow* window = open(true);
    // The throwing callback inserts nothing and its exception reaches the handler exactly once.
    window->toolbar->insertItemWithItemIdentifier("broken", 0);
    EXPECT_EQ(window->toolbar->Count(), 2);
    EXPECT_EQ(unhandled, 1) << "the failure is reported, the toolbar goes on";

    // With a delegate still registered but no callback, the declared item is not used either.
    window->delegate->itemForIdentifier = nullptr;
    window->toolbar->insertItemWithItemIdentifier("history", 0);
    EXPECT_EQ(window->toolbar->Count(), 2) << "a registered control that makes no items leaves none";
}

TEST_F(HostToolbarDelegateTest, AWindowWithoutAToolbarStillOpensTheControl)
{
    // No toolbar: the delegate is still ready, has no handle, and an insert through it does
    // nothing.
    ToolbarWindow* window = open(true, false);
    EXPECT_TRUE(window->delegate->Ready());
    EXPECT_EQ(window->delegate->toolbarHandle(), nullptr);
    window->delegate->insertItemWithItemIdentifier("notes", 0);  // goes nowhere
    window->close();
}

TEST_F(HostToolbarDelegateTest, ASecondHackKeepsTheRegistrations)
{
    ToolbarWindow* window = open(true);
    // A second hack() keeps the existing registration, so the callback is still asked.
    HostToolbarDelegate::hack();
    window->toolbar->insertItemWithItemIdentifier("notes", 0);
    EXPECT_EQ(window->asked, QStringList{"notes+"});
}

}
