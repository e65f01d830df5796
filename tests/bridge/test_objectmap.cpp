/*
 * Tests NSObjectToHostMap, which pairs native object pointers with host QObjects through weak
 * references; the tests read its map and lastItem members directly and check the lines LogCapture
 * collects. Keys are integer values turned into pointers by native(), and only their values are
 * compared.
 */
#include "bridge/LogCapture.h"
#include "bridge/NSObjectToHostMap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
const void* native(quintptr n)
{
    // The result is used only as a map key; nothing is ever read through it.
    return reinterpret_cast<const void*>(n);
}
}

TEST(NSObjectToHostMap, EmptyMapAnswersNothing)
{
    NSObjectToHostMap m;
    QObject host;
    LogCapture log;
    EXPECT_FALSE(m.lookup(native(8)));
    EXPECT_EQ(m.reverseLookup(&host), 0u);
    m.unregister(native(4096));
    m.unregisterViaWeakRef(&host);
    // A null native pointer is refused and logged rather than added.
    m.register_(nullptr, &host);
    EXPECT_TRUE(m.map.isEmpty());
    // The failed lookup and the weak-reference sweep log nothing; only the three calls listed here
    // do.
    EXPECT_EQ(log.lines(), (QStringList{
                               QStringLiteral("NSObjectToHostMap.reverseLookup No NSObject was found for HostObject"),
                               QStringLiteral("NSObjectToHostMap.unregister No HostObject was found for NSObject(4096)"),
                               QStringLiteral("NSObjectToHostMap.register failed to register delegate for object as it's ID is nil"),
                           }));
}

TEST(NSObjectToHostMap, TwiceRegisteredPointerFindsTheFirstAndRemovesTheLast)
{
    NSObjectToHostMap m;
    QObject first, second;
    m.register_(native(8), &first);
    m.register_(native(8), &second);
    // A pointer registered twice keeps two entries: lookup gives the first and unregister removes
    // the later one.
    EXPECT_EQ(m.lookup(native(8))->data(), &first);
    m.unregister(native(8));
    ASSERT_EQ(m.map.size(), 1);
    EXPECT_EQ(m.lookup(native(8))->data(), &first);
    EXPECT_EQ(m.reverseLookup(&first), 8u);
}

TEST(NSObjectToHostMap, LastItemOutlivesItsRemoval)
{
    NSObjectToHostMap m;
    QObject host;
    m.register_(native(16), &host);
    ASSERT_TRUE(m.lookup(native(16)));
    m.unregister(native(16));
    EXPECT_TRUE(m.map.isEmpty());
    // lastItem still holds the removed entry, so lookup keeps answering for the pointer just
    // unregistered.
    ASSERT_TRUE(m.lastItem);
    EXPECT_EQ(m.lookup(native(16))->data(), &host);
}

TEST(NSObjectToHostMap, GoneObjectsAreFoundDeadThenSwept)
{
    NSObjectToHostMap m;
    auto gone = std::make_unique<QObject>();
    QObject alive;
    m.register_(native(8), gone.get());
    m.register_(native(16), &alive);
    m.register_(native(24), &alive);
    ASSERT_TRUE(m.lookup(native(8)));
    gone.reset();

    const auto dead = m.lookup(native(8));
    ASSERT_TRUE(dead);
    // After its QObject is deleted the entry stays, and lookup returns its weak reference, now
    // null.
    EXPECT_TRUE(dead->isNull());

    // Any sweep removes dead entries; this one also removes both entries of `alive`.
    m.unregisterViaWeakRef(&alive);
    EXPECT_TRUE(m.map.isEmpty());
}
