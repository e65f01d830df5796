/*
 * The class registry, reference counting and the default behaviour of every native object. The
 * registry is built once from a table of name and superclass pairs and serves both Class::named
 * and requireClass. Objects start with one reference that Ref adopts and are deleted when release
 * drops the count to zero. The default equality and hash use identity, and copying raises the
 * system's unrecognized-selector exception.
 */
#include "bridge/nsObject.h"

#include <QHash>
#include <memory>
#include <vector>

namespace ns {

namespace {

// The classes of the stand-in system, each after its superclass. Names the program
// probes for but the system lacks ("NSBoolean", "NSCFConstantString", "UTType") are
// deliberately absent.
constexpr const char* kClasses[][2] = {
    {"NSObject", nullptr},
    {"NSString", "NSObject"},
    {"NSMutableString", "NSString"},
    {"NSValue", "NSObject"},
    {"NSNumber", "NSValue"},
    {"__NSCFBoolean", "NSNumber"},
    {"NSDate", "NSObject"},
    {"NSData", "NSObject"},
    {"NSMutableData", "NSData"},
    {"NSURL", "NSObject"},
    {"NSArray", "NSObject"},
    {"NSMutableArray", "NSArray"},
    {"NSDictionary", "NSObject"},
    {"NSMutableDictionary", "NSDictionary"},
    {"NSNull", "NSObject"},
    {"NSError", "NSObject"},
    {"NSNotification", "NSObject"},
    {"NSNotificationCenter", "NSObject"},
    {"NSUserDefaults", "NSObject"},
    {"NSProcessInfo", "NSObject"},
    {"NSBundle", "NSObject"},
    {"NSLocale", "NSObject"},
    {"NSFileManager", "NSObject"},
    {"NSPropertyListSerialization", "NSObject"},
    {"NSDateComponentsFormatter", "NSObject"},
    {"NSRunningApplication", "NSObject"},
    {"NSResponder", "NSObject"},
    {"NSApplication", "NSResponder"},
    {"NSWindow", "NSResponder"},
    {"NSView", "NSResponder"},
    {"NSGraphicsContext", "NSObject"},
    {"NSColorSpace", "NSObject"},
    {"NSColor", "NSObject"},
    {"NSImage", "NSObject"},
    {"NSFont", "NSObject"},
    {"NSParagraphStyle", "NSObject"},
    {"NSAttributedString", "NSObject"},
    {"NSAppearance", "NSObject"},
    {"NSSharingService", "NSObject"},
    {"NSAnimationContext", "NSObject"},
    {"NSBezierPath", "NSObject"},
    {"NSEvent", "NSObject"},
    {"NSWorkspace", "NSObject"},
    {"NSDocumentController", "NSObject"},
    {"NSDocument", "NSObject"},
};

// The superclass is looked up among the classes already inserted, so the table must list each
// class after its superclass or it gets a null superclass.
struct Registry {
    std::vector<std::unique_ptr<Class>> classes;
    QHash<QString, const Class*> byName;

    Registry()
    {
        for (const auto& entry : kClasses) {
            const Class* super = entry[1] ? byName.value(QLatin1String(entry[1])) : nullptr;
            classes.push_back(std::make_unique<Class>(QLatin1String(entry[0]), super));
            byName.insert(classes.back()->name(), classes.back().get());
        }
    }
};

const Registry& registry()
{
    // A function-local static is initialised once, even with concurrent first calls.
    static const Registry r;
    return r;
}

// The counter is atomic, so counting stays exact across threads.
std::atomic<long> lookups{0};

}

// The walk starts at the class itself, so a class counts as a subclass of itself; nil never
// matches.
bool Class::isSubclassOf(const Class* other) const
{
    if (!other)
        return false;
    for (const Class* c = this; c; c = c->superclass_) {
        if (c == other)
            return true;
    }
    return false;
}

const Class* Class::named(QStringView name)
{
    // Every call is counted, including calls for unknown names; requireClass bypasses the counter.
    ++lookups;
    return registry().byName.value(name.toString());
}

long Class::lookupCount()
{
    return lookups.load();
}

// A missing class throws std::logic_error, not a native Exception, since it marks a programming
// error.
const Class* requireClass(QStringView name)
{
    const Class* cls = registry().byName.value(name.toString());
    if (!cls)
        throw std::logic_error("ns: no class named " + name.toString().toStdString());
    return cls;
}

Exception::Exception(QString name, const QString& reason)
    : std::runtime_error(reason.toStdString()), name_(std::move(name))
{
}

Object::Object(const Class* cls) : isa_(cls) {}

Object::~Object() = default;

// The count starts at 1. When fetch_sub returns 1 this was the last reference. acq_rel makes other
// holders' writes visible before the delete.
void Object::release() const noexcept
{
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// This identity hash agrees with the default isEqual, which compares pointers.
size_t Object::hash() const
{
    return std::hash<const void*>()(this);
}

QString Object::description() const
{
    // This gives the class name and the address in hex, as in "<NSObject: 0x…>".
    return QStringLiteral("<%1: 0x%2>").arg(className()).arg(quintptr(this), 0, 16);
}

Ref<Object> Object::copy() const
{
    unrecognizedSelector("copyWithZone:");
}

Ref<Object> Object::mutableCopy() const
{
    unrecognizedSelector("mutableCopyWithZone:");
}

// A nil value removes the key; otherwise the map retains the value until it is replaced, removed
// or the object is destroyed.
void Object::setAssociatedObject(const void* key, Ref<Object> value)
{
    if (value)
        associated_[key] = std::move(value);
    else
        associated_.erase(key);
}

Object* Object::associatedObject(const void* key) const
{
    const auto it = associated_.find(key);
    return it == associated_.end() ? nullptr : it->second.get();
}

// This builds the system's message, for example "-[NSArray copyWithZone:]: unrecognized selector
// sent to instance 0x…".
void Object::unrecognizedSelector(const char* selector) const
{
    throw Exception(QStringLiteral("NSInvalidArgumentException"),
                    QStringLiteral("-[%1 %2]: unrecognized selector sent to instance 0x%3")
                        .arg(className(), QLatin1String(selector))
                        .arg(quintptr(this), 0, 16));
}

}
