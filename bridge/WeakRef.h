#pragma once
// The program's weak reference to one of its own objects (the framework's WeakRef).
//
// Convention for the whole program: an object that others may refer to weakly owns a
// LifeToken, and a weak reference is a std::weak_ptr to that token beside the object's
// address. The reference is alive exactly while the token is, so it works for objects
// of any ownership (a window owned by Qt, a member, an object on the stack) and is the
// same weak_ptr that fw::CallLater takes as its owner. An object already owned by a
// std::shared_ptr may use that pointer as its token.
//
// The token dies with the object's LifeToken member or base, after the destructors of
// the classes derived from it have run; nothing here runs during those destructors, as
// every use is on the main thread and no delivery is started from a destructor.
#include <memory>

namespace bridge {

class LifeToken {
public:
    LifeToken() = default;
    // A copied object is another object: it gets a token of its own.
    LifeToken(const LifeToken&) : LifeToken() {}
    LifeToken& operator=(const LifeToken&) { return *this; }

    std::weak_ptr<const void> weak() const { return token_; }

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object, std::weak_ptr<const void> token) : object_(object), token_(std::move(token)) {}
    WeakRef(T* object, const LifeToken& token) : object_(object), token_(token.weak()) {}

    // The object, or nullptr once it has gone.
    T* get() const { return token_.expired() ? nullptr : object_; }
    bool alive() const { return get() != nullptr; }
    // Identity with an object; a reference whose object has gone refers to nothing.
    bool refersTo(const void* object) const { return object != nullptr && get() == object; }
    // The address the reference was made for, also after the object has gone (for
    // identity only: never dereference it).
    const void* address() const { return object_; }
    const std::weak_ptr<const void>& token() const { return token_; }

private:
    T* object_ = nullptr;
    std::weak_ptr<const void> token_;
};

}
