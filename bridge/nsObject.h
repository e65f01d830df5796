#pragma once
// The native object of our macOS stand-in: an intrusive reference count, a class and
// associated values. Foundation values (nsValues.h, nsCollections.h) and the AppKit
// stand-ins (nsAppKit.h) derive from it. There is no selector runtime: what a native
// message would do is an ordinary member function.
#include <QString>
#include <atomic>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <utility>

namespace ns {

// A class of the native object system, found by name once and kept. Only the classes
// the program names exist; an unknown name has no class (nullptr).
class Class {
public:
    const QString& name() const { return name_; }
    const Class* superclass() const { return superclass_; }
    bool isSubclassOf(const Class* other) const;

    // NSClassFromString: the class of that name, or nullptr.
    static const Class* named(QStringView name);
    // How often named() has been asked; lets tests prove a lookup happened only once.
    static long lookupCount();

    Class(QString name, const Class* superclass) : name_(std::move(name)), superclass_(superclass) {}

private:
    QString name_;
    const Class* superclass_;
};

// A class looked up by name on its first use and kept for the run, nil included: the
// lookup is never repeated.
class CachedClass {
public:
    const Class* get(QStringView name)
    {
        if (!done_) {
            done_ = true;
            value_ = Class::named(name);
        }
        return value_;
    }

private:
    bool done_ = false;
    const Class* value_ = nullptr;
};

// A native exception (NSException): its name and reason.
class Exception : public std::runtime_error {
public:
    Exception(QString name, const QString& reason);
    const QString& name() const { return name_; }

private:
    QString name_;
};

// The framework's nil-object error: an operation was given nil where it needs an object.
class NilObjectException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object;

// Owning pointer to a native object: retains on copy, releases on destruction.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const Ref& other) : p_(other.p_) { if (p_) p_->retain(); }
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& other) : p_(other.get()) { if (p_) p_->retain(); }
    template <class U>
    Ref(Ref<U>&& other) noexcept : p_(other.take()) {}
    ~Ref() { if (p_) p_->release(); }

    Ref& operator=(Ref other) noexcept { std::swap(p_, other.p_); return *this; }

    // Takes a reference of its own to an object the caller does not own.
    static Ref retained(T* p) { if (p) p->retain(); return Ref(p, 0); }
    // Takes over the one reference the caller owns (a new or copied object).
    static Ref adopt(T* p) { return Ref(p, 0); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Gives the reference up without releasing it; the caller now owns it.
    T* take() { return std::exchange(p_, nullptr); }

private:
    Ref(T* p, int) : p_(p) {}
    T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) { return a.get() == b.get(); }

// A new object, owned by the returned reference.
template <class T, class... Args>
Ref<T> make(Args&&... args)
{
    return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    // Frees the object when the last reference goes.
    void release() const noexcept;
    long retainCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

    const Class* isa() const { return isa_; }
    const QString& className() const { return isa_->name(); }
    bool isKindOfClass(const Class* cls) const { return isa_->isSubclassOf(cls); }
    bool isMemberOfClass(const Class* cls) const { return isa_ == cls; }

    virtual bool isEqual(const Object* other) const { return other == this; }
    virtual size_t hash() const;
    virtual QString description() const;
    virtual QString debugDescription() const { return description(); }

    // The immutable and mutable copies of a value; objects that cannot be copied raise
    // the native "unrecognized selector" exception, as the system does.
    virtual Ref<Object> copy() const;
    virtual Ref<Object> mutableCopy() const;

    // Associated values (objc_setAssociatedObject with the retaining policy).
    void setAssociatedObject(const void* key, Ref<Object> value);
    Object* associatedObject(const void* key) const;

protected:
    explicit Object(const Class* cls);
    virtual ~Object();

    // Raises what the system raises for a message the object does not answer.
    [[noreturn]] void unrecognizedSelector(const char* selector) const;

private:
    mutable std::atomic<long> refs_{1};
    const Class* isa_;
    std::map<const void*, Ref<Object>> associated_;
};

// The class of a name that the program needs to exist (a programming error otherwise).
const Class* requireClass(QStringView name);

// dynamic_cast for native objects; nullptr for nil or another kind of object.
template <class T>
T* cast(const Object* o)
{
    return dynamic_cast<T*>(const_cast<Object*>(o));
}

}
