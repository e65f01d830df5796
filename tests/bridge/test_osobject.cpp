/*
 * Tests OSObject, a holder of one native object that either retains what it is given or adopts the
 * caller's reference, and releases it on destruction or replacement. Tracked sets a flag in its
 * destructor so a test can see exactly when a native object is freed.
 */
#include "bridge/OSObject.h"
#include "bridge/nsValues.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A native object that reports when it is freed.
class Tracked : public ns::String {
public:
    explicit Tracked(bool* freed) : ns::String(QStringLiteral("tracked")), freed_(freed) {}
    // The flag that freed_ points to must outlive the object.
    ~Tracked() override { *freed_ = true; }

private:
    bool* freed_;
};

}

TEST(OSObject, EmptyWrapperHoldsAndSendsNothing)
{
    for (bool retainIt : {true, false}) {
        OSObject o(nullptr, retainIt);
        EXPECT_EQ(o.Handle(), nullptr);
    }
}

TEST(OSObject, RetainsOrAdoptsAsTold)
{
    auto s = ns::make<ns::String>(QStringLiteral("x"));
    {
        OSObject retained(s.get(), true);
        EXPECT_EQ(s->retainCount(), 2);
    }
    EXPECT_EQ(s->retainCount(), 1);

    bool freed = false;
    {
        // The wrapper adopts the new object's only reference, so destroying the wrapper frees it.
        OSObject adopted(new Tracked(&freed), false);
        EXPECT_EQ(adopted.Handle()->retainCount(), 1);
    }
    EXPECT_TRUE(freed);
}

TEST(OSObject, SettingTheHeldHandleKeepsItAlive)
{
    bool freed = false;
    OSObject o(new Tracked(&freed), false);
    // Setting the handle already held must not release it first, which would free it; the count
    // stays 1.
    o.setHandle(o.Handle());
    EXPECT_FALSE(freed);
    EXPECT_EQ(o.Handle()->retainCount(), 1);
}

TEST(OSObject, ReplacingReleasesTheOldOnceAndRetainsTheNewOnce)
{
    auto a = ns::make<ns::String>(QStringLiteral("a"));
    auto b = ns::make<ns::String>(QStringLiteral("b"));
    OSObject o(a.get(), true);
    o.setHandle(b.get());
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_EQ(b->retainCount(), 2);
    o.setHandle(nullptr);
    EXPECT_EQ(b->retainCount(), 1);
    EXPECT_EQ(o.Handle(), nullptr);
}

TEST(OSObject, SharedWrapperReleasesAfterTheLastHolder)
{
    bool freed = false;
    // Both shared_ptrs hold one OSObject, so the native object is released once, when the last of
    // them goes.
    auto first = std::make_shared<OSObject>(new Tracked(&freed), false);
    auto second = first;
    first.reset();
    EXPECT_FALSE(freed);
    second.reset();
    EXPECT_TRUE(freed);
}
