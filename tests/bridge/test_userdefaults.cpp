/*
 * Checks two-way conversion between QVariant property-list values and native objects, and that the
 * user defaults wrapper reads and writes through an fw::UserDefaults store. The second test runs
 * in a temporary home, so every key starts absent.
 */
#include "bridge/nsUserDefaults.h"
#include "bridge/nsVariant.h"
#include "fw/UserDefaults.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(NsVariant, PropertyListValuesRoundTrip)
{
    const QVariantMap value{
        {QStringLiteral("flag"), true},
        {QStringLiteral("count"), qint64(-3)},
        {QStringLiteral("ratio"), 0.5},
        {QStringLiteral("name"), QStringLiteral("Nocturo")},
        {QStringLiteral("bytes"), QByteArray("\x00\x01", 2)},
        {QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), qint64(1)}},
    };
    // The map becomes a native dictionary, and converting that back must equal the original, so
    // all seven value kinds survive the round trip.
    ns::Ref<ns::Object> o = ns::objectFromVariant(value);
    ASSERT_TRUE(ns::cast<ns::Dictionary>(o.get()));
    EXPECT_EQ(ns::variantFromObject(o.get()), QVariant(value));

    // A list with one element of no property-list kind gives a null object, not a shorter list.
    EXPECT_FALSE(ns::objectFromVariant(QVariantList{QVariant::fromValue(QObject::staticMetaObject.className())}));
    // Null has no QVariant form and converts to an invalid QVariant.
    EXPECT_FALSE(ns::variantFromObject(ns::Null::null()).isValid());
}

TEST(NsUserDefaults, ReadsAndWritesTheDomain)
{
    testsupport::TempHome home;
    fw::UserDefaults store;
    ns::Ref<ns::UserDefaults> defaults = ns::make<ns::UserDefaults>(store);

    EXPECT_FALSE(defaults->boolForKey(QStringLiteral("drawPinStrips")));
    // A missing key gives a null string, not just an empty one.
    EXPECT_TRUE(defaults->stringForKey(QStringLiteral("missing")).isNull());
    defaults->setBool(true, QStringLiteral("NSApplicationCrashOnExceptions"));
    defaults->setObject(ns::make<ns::String>(QStringLiteral("x")).get(), QStringLiteral("text"));
    // A separately built fw::UserDefaults sees the flag, so setBool writes through to the shared
    // domain.
    EXPECT_TRUE(fw::UserDefaults().boolForKey(QStringLiteral("NSApplicationCrashOnExceptions")));
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("text")), QStringLiteral("x"));

    // Setting nullptr removes the key rather than storing a null value.
    defaults->setObject(nullptr, QStringLiteral("text"));
    EXPECT_FALSE(defaults->objectForKey(QStringLiteral("text")));
}
