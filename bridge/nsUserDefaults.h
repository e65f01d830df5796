#pragma once
// NSUserDefaults on the framework's user defaults: the application's domain, one XML
// property list in the config folder. An absent Boolean reads false, an absent number 0,
// an absent text nil.
#include "bridge/nsValues.h"

namespace fw {
class UserDefaults;
}

namespace ns {

class UserDefaults : public Object {
public:
    // Defaults kept in the given store, which must outlive this object.
    explicit UserDefaults(fw::UserDefaults& store);

    // The application's defaults (standardUserDefaults), made at first use.
    static UserDefaults* standardUserDefaults();

    fw::UserDefaults& store() const { return store_; }

    Ref<Object> objectForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    long long integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // Null when absent or no text.
    QString stringForKey(const QString& key) const;

    void setObject(const Object* value, const QString& key);
    void setBool(bool value, const QString& key);
    void setInteger(long long value, const QString& key);
    void setDouble(double value, const QString& key);
    void removeObjectForKey(const QString& key);

private:
    fw::UserDefaults& store_;
};

}
