/*
 * Exercises the wrappers around native dictionaries and arrays. It covers lookups of absent keys,
 * nested mutable dictionaries that the parent shares, cancel callbacks that veto changes,
 * conversion of null elements, copies and their retain counts, and plist file round trips. Before
 * each test, SetUp initialises Foundation, and the fixture gives it a temporary home and
 * directory. Most tests start from the two-entry sample dictionary.
 */
#include "bridge/AppKit.h"
#include "bridge/Foundation.h"
#include "bridge/LogCapture.h"
#include "bridge/NSArray.h"
#include "bridge/NSDictionary.h"
#include "support/TempHome.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ns::Ref;

namespace {

class Wrappers : public testing::Test {
protected:
    // Runs before each test, ahead of any use of the str helper or the wrapper factories.
    void SetUp() override { Foundation::init(); }

    static Ref<ns::String> str(const char* text) { return Foundation::NSString(QString::fromUtf8(text)); }

    // {"name": "Nocturo", "inner": {"k": "v"}} in a mutable dictionary.
    static std::shared_ptr<NSMutableDictionary> sample()
    {
        // The capacity of 5 is only a hint, and the dictionary ends with two entries.
        auto d = NSMutableDictionary::createWithCapacity(5);
        d->setValue(QStringLiteral("name"), str("Nocturo").get());
        auto inner = ns::make<ns::MutableDictionary>();
        inner->setObject(str("v").get(), QStringLiteral("k"));
        d->setValue(QStringLiteral("inner"), inner.get());
        return d;
    }

    testsupport::TempHome home;
    QTemporaryDir dir;
};

}

TEST_F(Wrappers, AbsentKeysGiveNilFalseAndZero)
{
    const auto d = sample();
    EXPECT_FALSE(d->value(QStringLiteral("none")).isValid());
    EXPECT_FALSE(d->hasKey(QStringLiteral("none")));
    EXPECT_EQ(d->objectForKey(QStringLiteral("none")), nullptr);
    EXPECT_EQ(d->value(QStringLiteral("name")), QVariant(QStringLiteral("Nocturo")));
    // Two entries: "name" and "inner".
    EXPECT_EQ(d->count(), 2);
    // The key lookup ignores case, so "NAME" finds "name" at index 0.
    EXPECT_EQ(d->allKeys()->indexOfString(QStringLiteral("NAME")), 0);
}

TEST_F(Wrappers, NestedMutableDictionaryIsWrappedNotCopied)
{
    const auto d = sample();
    auto inner = wrapperFromVariant<NSMutableDictionary>(d->value(QStringLiteral("inner")));
    ASSERT_TRUE(inner);
    inner->setValue(QStringLiteral("added"), str("yes").get());
    auto* native = ns::cast<ns::Dictionary>(d->objectForKey(QStringLiteral("inner")));
    EXPECT_TRUE(native->valueForKey(QStringLiteral("added")));
}

TEST_F(Wrappers, VetoesAndNilValuesLeaveTheDictionaryAlone)
{
    const auto d = sample();
    // An event counts as implemented only once a callback is assigned to it.
    EXPECT_FALSE(d->IsEventImplemented(QStringLiteral("cancelRemove")));
    QStringList vetoed;
    d->cancelRemove = [&](const QString& key) {
        vetoed << key;
        return key.isEmpty();
    };
    EXPECT_TRUE(d->IsEventImplemented(QStringLiteral("cancelRemove")));
    // removeAll asks cancelRemove once, with an empty key, and the callback returns true for an
    // empty key. So vetoed holds one empty string and both entries stay.
    d->removeAll();
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(vetoed, QStringList{QString()});

    bool asked = false;
    d->cancelValueSet = [&](const QString&, ns::Object*) { return asked = true; };
    // A nil value is dropped before the veto is consulted, so asked stays false and "name" keeps
    // its value.
    d->setValue(QStringLiteral("name"), nullptr);
    EXPECT_FALSE(asked);
    EXPECT_EQ(d->value(QStringLiteral("name")), QVariant(QStringLiteral("Nocturo")));
    // With a real value, cancelValueSet runs and returns true, which vetoes the change.
    d->setValue(QStringLiteral("name"), str("other").get());
    EXPECT_TRUE(asked);
    EXPECT_EQ(d->value(QStringLiteral("name")), QVariant(QStringLiteral("Nocturo")));

    // cancelRemove returns false for the non-empty key "name", so this removal goes through.
    d->remove(QStringLiteral("name"));
    EXPECT_FALSE(d->hasKey(QStringLiteral("name")));
    EXPECT_THROW(d->mergeIn(nullptr), ns::NilObjectException);
}

TEST_F(Wrappers, NullElementsConvertByEachArrayRule)
{
    auto native = ns::make<ns::MutableArray>();
    native->addObject(ns::Null::null());
    LogCapture log;
    // The plain NSArray turns the Null element into an invalid variant, while NSMutableArray below
    // wraps the Null object itself. Together the two log two lines.
    NSArray plain(native.get(), true);
    EXPECT_FALSE(plain.objectAtIndex(0).isValid());
    NSMutableArray changeable(native.get(), true);
    const auto held = wrapperFromVariant<OSObject>(changeable.objectAtIndex(0));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Handle(), ns::Null::null());
    EXPECT_EQ(log.lines().size(), 2);
}

TEST_F(Wrappers, ArraysChangeUnderVetoAndFindTextsIgnoringCase)
{
    auto a = NSMutableArray::createWithCapacity(2);
    // An empty array reports -1 for any text.
    EXPECT_EQ(a->indexOfString(QStringLiteral("x")), -1);
    a->addObject(str("Alpha").get());
    a->addObject(str("beta").get());
    // The search ignores case, so "BETA" matches "beta" at index 1.
    EXPECT_EQ(a->indexOfString(QStringLiteral("BETA")), 1);
    EXPECT_EQ(a->stringAtIndex(0), QStringLiteral("Alpha"));

    // cancelAdd returns true, so "gamma" is never added.
    a->cancelAdd = [](ns::Object*) { return true; };
    a->addObject(str("gamma").get());
    // cancelReplace returns false, so the replacement goes ahead. Removing index 1 then drops
    // "beta" and leaves one element.
    a->cancelReplace = [](quint64, ns::Object*) { return false; };
    a->replaceObjectAtIndex(0, str("first").get());
    a->removeObjectAtIndex(1);
    EXPECT_EQ(a->count(), 1u);
    EXPECT_EQ(a->stringAtIndex(0), QStringLiteral("first"));
    // An index past the end throws rather than giving nil.
    EXPECT_THROW(a->objectAtIndex(5), ns::Exception);
}

TEST_F(Wrappers, CopiesAreOwnedByTheirWrappers)
{
    const auto d = sample();
    QString error;
    struct Case {
        const char* name;
        std::shared_ptr<OSObject> copy;
    };
    // copy, mutableCopy and clone each give a new native object with a retain count of 1, held
    // only by its wrapper.
    const Case cases[] = {
        {"copy", d->copy()},
        {"mutableCopy", d->mutableCopy()},
        {"clone", d->clone(error)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.copy && c.copy->Handle());
        EXPECT_NE(c.copy->Handle(), d->Handle());
        EXPECT_EQ(c.copy->Handle()->retainCount(), 1);
    }

    // The clone shares nothing: its nested dictionary is a new, mutable one.
    const auto deep = d->clone(error);
    auto* inner = ns::cast<ns::MutableDictionary>(deep->objectForKey(QStringLiteral("inner")));
    ASSERT_TRUE(inner);
    EXPECT_NE(inner, d->objectForKey(QStringLiteral("inner")));
}

TEST_F(Wrappers, FilesRoundTripAndFailuresKeepTheOldFile)
{
    const QFileInfo file(dir.filePath(QStringLiteral("settings.plist")));
    const auto d = sample();
    // For each of the two formats, writing and reading back gives an equal dictionary, through
    // both createWithFile overloads.
    for (qint64 format : {100, 200}) {
        SCOPED_TRACE(format);
        QString error;
        ASSERT_TRUE(d->writeToFile(file, format, error)) << error.toStdString();
        const auto back = NSDictionary::createWithFile(file, error);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->Handle()->isEqual(d->Handle()));
        EXPECT_TRUE(NSMutableDictionary::createWithFile(file));
    }

    // The file's bytes are saved so the failed write below can be shown to leave them untouched.
    QFile f(file.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // A Null value has no plist form, so the write fails with an error naming CFNull and the old
    // file stays as it was.
    d->setValue(QStringLiteral("bad"), ns::Null::null());
    QString error;
    EXPECT_FALSE(d->writeToFile(file, 100, error));
    EXPECT_TRUE(error.contains(QStringLiteral("CFNull")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    QString cloneError;
    // clone fails for the same Null value and gives the same kind of error.
    EXPECT_FALSE(d->clone(cloneError));
    EXPECT_TRUE(cloneError.contains(QStringLiteral("CFNull")));
}

TEST_F(Wrappers, MissingFilesGiveNilWithTheirErrors)
{
    const QFileInfo missing(dir.filePath(QStringLiteral("gone.plist")));
    // The preset text shows how each reader treats the error string. The dictionary reader
    // replaces it with "no such file", the array reader clears it, and an empty QFileInfo throws.
    QString error = QStringLiteral("earlier");
    EXPECT_FALSE(NSDictionary::createWithFile(missing, error));
    EXPECT_TRUE(error.contains(QStringLiteral("no such file")));
    EXPECT_FALSE(NSMutableDictionary::createWithFile(missing));
    error = QStringLiteral("earlier");
    EXPECT_FALSE(NSArray::createWithFile(missing, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_THROW(NSDictionary::createWithFile(QFileInfo(), error), ns::NilObjectException);
}
