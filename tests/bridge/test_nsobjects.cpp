/*
 * Tests the reference-counted native object model: how Ref retains and releases, how classes are
 * found by name and relate through ancestry, how Number keeps its type code, and how dictionaries,
 * arrays, copies and associated objects handle ownership and bad input. Retain counts are read
 * directly, so each test shows exactly which operation added or removed a reference.
 */
#include "bridge/nsCollections.h"

#include <gtest/gtest.h>

using namespace ns;

TEST(NsObject, ReferencesRetainAndReleaseOnce)
{
    // make returns an object whose only reference is the Ref, so the count starts at 1.
    Ref<String> s = make<String>(QStringLiteral("a"));
    EXPECT_EQ(s->retainCount(), 1);
    {
        Ref<String> other = s;
        EXPECT_EQ(s->retainCount(), 2);
        // Converting to Ref<Object> retains again, so three Refs give a count of 3, and leaving
        // the block releases two.
        Ref<Object> base = other;
        EXPECT_EQ(s->retainCount(), 3);
    }
    EXPECT_EQ(s->retainCount(), 1);

    // take hands over the reference without releasing it and empties s; adopt takes it back
    // without retaining, so the count stays 1.
    String* raw = s.take();
    EXPECT_FALSE(s);
    Ref<String> adopted = Ref<String>::adopt(raw);
    EXPECT_EQ(adopted->retainCount(), 1);
}

TEST(NsObject, ClassesAreFoundByNameAndKnowTheirAncestors)
{
    const Class* number = Class::named(u"NSNumber");
    ASSERT_TRUE(number);
    // Unregistered names return null rather than raising.
    EXPECT_EQ(Class::named(u"NSBoolean"), nullptr);
    EXPECT_EQ(Class::named(u"NSCFConstantString"), nullptr);

    Ref<Number> yes = Number::withBool(true);
    // A bool Number belongs to a subclass named __NSCFBoolean, so it is a kind of NSNumber but not
    // a member of it.
    EXPECT_EQ(yes->className(), QStringLiteral("__NSCFBoolean"));
    EXPECT_TRUE(yes->isKindOfClass(number));
    EXPECT_FALSE(yes->isMemberOfClass(number));

    Ref<MutableDictionary> d = make<MutableDictionary>();
    EXPECT_TRUE(d->isKindOfClass(Class::named(u"NSDictionary")));
    EXPECT_FALSE(make<Dictionary>()->isKindOfClass(Class::named(u"NSMutableDictionary")));
}

TEST(NsObject, NumbersKeepTheirTypeCode)
{
    struct Case {
        Ref<Number> number;
        const char* code;
        long long asInteger;
    };
    // asInteger is the expected longLongValue: floating values are cut toward zero, so 1.5 gives 1
    // and -2.5 gives -2, and a bool shares the char code c.
    const Case cases[] = {
        {Number::withBool(true), "c", 1},
        {Number::withChar(-1), "c", -1},
        {Number::withShort(-2), "s", -2},
        {Number::withUnsignedShort(65535), "S", 65535},
        {Number::withInt(7), "i", 7},
        {Number::withUnsignedInt(4000000000u), "I", 4000000000LL},
        {Number::withLongLong(-5), "q", -5},
        {Number::withUnsignedLongLong(9), "Q", 9},
        {Number::withFloat(1.5f), "f", 1},
        {Number::withDouble(-2.5), "d", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(c.number->objCType(), c.code);
        EXPECT_EQ(c.number->longLongValue(), c.asInteger);
    }
    // isEqual compares values across types, yet -1 and the all-ones unsigned value are unequal
    // even though they share a bit pattern.
    EXPECT_TRUE(Number::withInt(3)->isEqual(Number::withDouble(3.0).get()));
    EXPECT_FALSE(Number::withLongLong(-1)->isEqual(Number::withUnsignedLongLong(~0ULL).get()));
}

TEST(NsObject, CollectionsRetainTheirElementsAndCopyKeys)
{
    Ref<MutableString> key = make<MutableString>(QStringLiteral("key"));
    Ref<String> value = make<String>(QStringLiteral("value"));
    Ref<MutableDictionary> d = make<MutableDictionary>();
    // The dictionary retains the value, which raises its count to 2.
    d->setObject(value.get(), key.get());
    EXPECT_EQ(value->retainCount(), 2);

    // Changing the caller's key afterwards must not change the stored one.
    key->setString(QStringLiteral("changed"));
    EXPECT_EQ(d->valueForKey(QStringLiteral("key")), value.get());
    EXPECT_EQ(d->valueForKey(QStringLiteral("changed")), nullptr);

    d->removeObjectForKey(QStringLiteral("key"));
    EXPECT_EQ(value->retainCount(), 1);
    // A nil object raises Exception instead of being stored.
    EXPECT_THROW(d->setObject(nullptr, QStringLiteral("k")), Exception);
}

TEST(NsObject, ArraysRaiseForIndexesOutsideAndNil)
{
    Ref<MutableArray> a = MutableArray::withCapacity(2);
    a->addObject(make<String>(QStringLiteral("x")).get());
    EXPECT_EQ(a->count(), 1);
    EXPECT_THROW(a->objectAtIndex(1), Exception);
    EXPECT_THROW(a->objectAtIndex(-1), Exception);
    EXPECT_THROW(a->addObject(nullptr), Exception);
    // indexOfObject matches by equality: a newly made "x" is found at 0, and a string not in the
    // array gives Array::NotFound.
    EXPECT_EQ(a->indexOfObject(make<String>(QStringLiteral("x")).get()), 0u);
    EXPECT_EQ(a->indexOfObject(make<String>(QStringLiteral("y")).get()), Array::NotFound);
}

TEST(NsObject, CopiesOfImmutableValuesShareAndMutableCopiesDoNot)
{
    Ref<Array> a = Array::withObjects({make<String>(QStringLiteral("x"))});
    // copy of an immutable array returns the same object, while mutableCopy makes a separate
    // MutableArray with equal contents.
    EXPECT_EQ(a->copy().get(), a.get());
    Ref<Object> m = a->mutableCopy();
    EXPECT_NE(m.get(), a.get());
    EXPECT_TRUE(cast<MutableArray>(m.get()));
    EXPECT_TRUE(m->isEqual(a.get()));
    // Null has no mutable form, so mutableCopy raises.
    EXPECT_THROW(Null::null()->mutableCopy(), Exception);
}

TEST(NsObject, AssociatedValuesAreRetainedUntilReplaced)
{
    // Only the address of this static is used, as a key unique within the run.
    static const char key = 0;
    Ref<Object> holder = make<String>(QStringLiteral("h"));
    Ref<Number> n = Number::withUnsignedInt(3);
    holder->setAssociatedObject(&key, n);
    EXPECT_EQ(n->retainCount(), 2);
    EXPECT_EQ(holder->associatedObject(&key), n.get());
    // Setting nullptr for the key releases the old value and clears the association.
    holder->setAssociatedObject(&key, nullptr);
    EXPECT_EQ(n->retainCount(), 1);
    EXPECT_EQ(holder->associatedObject(&key), nullptr);
}
