/*
 * Each method forwards to the wrapped framework store; objects cross into and out of it through
 * the variant conversions, which handle only property-list kinds: numbers, strings, data, dates,
 * arrays and string-keyed dictionaries.
 */
#include "bridge/nsUserDefaults.h"

#include "bridge/nsVariant.h"
#include "fw/UserDefaults.h"

namespace ns {

UserDefaults::UserDefaults(fw::UserDefaults& store) : Object(requireClass(u"NSUserDefaults")), store_(store) {}

UserDefaults* UserDefaults::standardUserDefaults()
{
    // Built on the first call from the framework's shared store and never deleted, so the pointer
    // stays usable for the rest of the process.
    static UserDefaults* const defaults = new UserDefaults(fw::UserDefaults::standardUserDefaults());
    return defaults;
}

Ref<Object> UserDefaults::objectForKey(const QString& key) const
{
    // A stored value of a type the conversion does not handle reads as nil.
    return objectFromVariant(store_.objectForKey(key));
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return store_.boolForKey(key);
}

long long UserDefaults::integerForKey(const QString& key) const
{
    return store_.integerForKey(key);
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return store_.doubleForKey(key);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    return store_.stringForKey(key);
}

void UserDefaults::setObject(const Object* value, const QString& key)
{
    // A nil value removes the key, as setObject:forKey: with nil does.
    store_.setObject(variantFromObject(value), key);
}

void UserDefaults::setBool(bool value, const QString& key)
{
    store_.setBool(value, key);
}

void UserDefaults::setInteger(long long value, const QString& key)
{
    store_.setInteger(value, key);
}

void UserDefaults::setDouble(double value, const QString& key)
{
    store_.setDouble(value, key);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    store_.removeObjectForKey(key);
}

}
