/*
 * Tests KLKeyValueObserver, which reports appearance changes of observed QObjects to a handler set
 * on it. A change is simulated by swapping the object's palette property and sending a palette
 * change event. The recording helper turns each handler call into a Change entry: the key path,
 * the object, the kind taken from the change dictionary and the registration context. The tests
 * cover filtering by observed object, removal, destruction order, reuse of observer slots and
 * logging of key paths that are never reported.
 */
#include "bridge/messaging/KLKeyValueObserver.h"
#include "LogCapture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// What the desktop switching between light and dark does to an observed view: a new
// palette, announced by a palette change event.
void changeAppearance(QObject& view)
{
    // Flips between a black and a white window colour, so each call is a real change from the
    // previous palette.
    const bool dark = view.property("palette").value<QPalette>().color(QPalette::Window) == Qt::black;
    view.setProperty("palette", QVariant::fromValue(QPalette(dark ? Qt::white : Qt::black)));
    QEvent change(QEvent::PaletteChange);
    QCoreApplication::sendEvent(&view, &change);
}

struct Change {
    QString keyPath;
    QObject* object;
    unsigned long long kind;
    std::intptr_t context;
};

// The handler captures the vector by reference, so the vector must outlive the observer. A change
// dictionary without a kind number records 0.
std::unique_ptr<KLKeyValueObserver> recording(std::vector<Change>& changes)
{
    auto observer = std::make_unique<KLKeyValueObserver>();
    observer->setReceivedKeyValueChangeHandler([&changes](KLKeyValueObserver&, ns::String* keyPath, QObject* object,
                                                          ns::Dictionary* change, std::intptr_t context) {
        const auto* kind = ns::cast<ns::Number>(change->valueForKey("kind"));
        changes.push_back({keyPath->string(), object, kind ? kind->unsignedLongLongValue() : 0, context});
    });
    return observer;
}

TEST(KeyValueObserverTest, AppearanceChangesReachTheHandlerWithTheirArguments)
{
    QObject view, other;
    std::vector<Change> changes;
    auto observer = recording(changes);
    // The last argument is the context, handed back unchanged to the handler.
    observer->addObserver(&view, "effectiveAppearance", 0, 42);
    changeAppearance(other);
    changeAppearance(view);
    // A palette change event without a new palette is not a change of appearance and is not
    // reported.
    QEvent sameAppearance(QEvent::PaletteChange);
    QCoreApplication::sendEvent(&view, &sameAppearance);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].keyPath, "effectiveAppearance");
    EXPECT_EQ(changes[0].object, &view);
    EXPECT_EQ(changes[0].kind, 1u);
    EXPECT_EQ(changes[0].context, 42);

    // Clearing the handler keeps the registration but drops later changes.
    observer->setReceivedKeyValueChangeHandler({});
    changeAppearance(view);
    EXPECT_EQ(changes.size(), 1u) << "no handler, no effect";
}

TEST(KeyValueObserverTest, RemovalTakesEveryRecordedRegistrationOfTheObjectAndKeyPath)
{
    QObject view, other;
    std::vector<Change> changes;
    auto observer = recording(changes);
    // Registering the same object and key path twice delivers each change twice, once per context,
    // in registration order.
    observer->addObserver(&view, "effectiveAppearance", 0, 1);
    observer->addObserver(&view, "effectiveAppearance", 0, 2);
    observer->addObserver(&other, "effectiveAppearance", 0, 3);
    changeAppearance(view);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].context, 1);
    EXPECT_EQ(changes[1].context, 2);

    // One removal takes both registrations of the view. The second removal finds nothing and
    // leaves the other object's registration in place.
    observer->removeObserver(&view, "effectiveAppearance");
    observer->removeObserver(&view, "effectiveAppearance");
    changeAppearance(view);
    changeAppearance(other);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[2].context, 3);
    EXPECT_EQ(ns::keyPathRegistrationCount(observer->observerHandle()), 1);
}

TEST(KeyValueObserverTest, DestructionEndsTheRegistrationsAlsoWhenAnObservedObjectWentFirst)
{
    std::vector<Change> changes;
    auto view = std::make_unique<QObject>();
    QObject kept;
    auto observer = recording(changes);
    observer->addObserver(view.get(), "effectiveAppearance", 0, 0);
    observer->addObserver(&kept, "effectiveAppearance", 0, 0);
    const ns::Object* handle = observer->observerHandle();
    // Deleting an observed object before the observer drops its registration, so only the one for
    // the kept object is still counted on the handle.
    view.reset();
    EXPECT_EQ(ns::keyPathRegistrationCount(handle), 1);

    // Destroying the observer removes the remaining registration, and later changes of the kept
    // object reach no handler.
    observer.reset();
    EXPECT_EQ(ns::keyPathRegistrationCount(handle), 0);
    changeAppearance(kept);
    EXPECT_TRUE(changes.empty());
}

TEST(KeyValueObserverTest, FreedSlotsAreReusedOldestFirst)
{
    auto first = std::make_unique<KLKeyValueObserver>();
    auto second = std::make_unique<KLKeyValueObserver>();
    auto third = std::make_unique<KLKeyValueObserver>();
    // The slot indexes are read before the observers are freed, so reuse can be checked against
    // them.
    const uint32_t firstSlot = KLKeyValueObserver::slotIndexOf(first->observerHandle());
    const uint32_t secondSlot = KLKeyValueObserver::slotIndexOf(second->observerHandle());
    first.reset();
    second.reset();

    // Slots freed before this test are handed out first.
    std::vector<std::unique_ptr<KLKeyValueObserver>> made;
    uint32_t slot;
    do {
        made.push_back(std::make_unique<KLKeyValueObserver>());
        slot = KLKeyValueObserver::slotIndexOf(made.back()->observerHandle());
        // Stops the loop if the first slot is not handed out again within 1000 observers.
        ASSERT_LT(made.size(), 1000u);
    } while (slot != firstSlot);
    // The slot freed second comes right after the one freed first.
    made.push_back(std::make_unique<KLKeyValueObserver>());
    EXPECT_EQ(KLKeyValueObserver::slotIndexOf(made.back()->observerHandle()), secondSlot);

    // The third observer still gets its own changes.
    QObject view;
    std::vector<Change> changes;
    third->setReceivedKeyValueChangeHandler(
        [&changes](KLKeyValueObserver&, ns::String* keyPath, QObject* object, ns::Dictionary*, std::intptr_t context) {
            changes.push_back({keyPath->string(), object, 0, context});
        });
    third->addObserver(&view, "effectiveAppearance", 0, 7);
    changeAppearance(view);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].context, 7);
}

TEST(KeyValueObserverTest, AKeyPathThatIsNeverReportedIsLogged)
{
    LogCapture log;
    QObject view;
    KLKeyValueObserver observer;
    // frame is a key path this observer never reports, so adding it logs a line that quotes it.
    observer.addObserver(&view, "frame", 0, 0);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("\"frame\"")) << log.lines()[0].toStdString();
}

}
