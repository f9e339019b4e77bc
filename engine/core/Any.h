/*
 * Holds one value of a copyable type and reaches it through a static table of functions made for
 * that type. Construct places the value in the buffer, or puts it on the heap and keeps the
 * pointer in the buffer, then points ops_ at the table; a null ops_ means empty. Copy, move and
 * destruction go through the table because the type is no longer known there, while Get and
 * any_cast name the type and go straight to the storage once it matches.
 */
#pragma once
// engine::Any: a std::any with a 48-byte inline buffer, so the payloads the game passes
// around (a shared_ptr to a record, a vector, a tuple of a few scalars, a string) are stored
// without an allocation. Same meaning and spelling as std::any: has_value(), type(),
// reset(), emplace<T>(), and any_cast<T> (throws std::bad_any_cast on a wrong type).

#include <any>
#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine {

class Any {
public:
    static constexpr size_t kInlineSize = 48;

    Any() noexcept = default;
    Any(const Any& other) {
        if (other.ops_) other.ops_->copy(other, *this);
    }
    Any(Any&& other) noexcept {
        if (other.ops_) other.ops_->move(other, *this);
    }
    // Any itself is excluded, or a non-const Any argument would match this template better than
    // the copy constructor and end up nested inside another Any.
    template <class T, class D = std::decay_t<T>>
        requires(!std::is_same_v<D, Any> && std::is_copy_constructible_v<D>)
    Any(T&& value) {
        Construct<D>(std::forward<T>(value));
    }
    ~Any() { reset(); }

    Any& operator=(const Any& other) {
        // The copy is made before the old value is touched, so a copy that throws leaves this
        // object as it was.
        if (this != &other) Any(other).swap(*this);
        return *this;
    }
    Any& operator=(Any&& other) noexcept {
        // Without this test a self-move would destroy the value in reset() and leave the object
        // empty.
        if (this != &other) {
            reset();
            if (other.ops_) other.ops_->move(other, *this);
        }
        return *this;
    }
    template <class T, class D = std::decay_t<T>>
        requires(!std::is_same_v<D, Any> && std::is_copy_constructible_v<D>)
    Any& operator=(T&& value) {
        Any(std::forward<T>(value)).swap(*this);
        return *this;
    }

    template <class T, class... A>
    std::decay_t<T>& emplace(A&&... args) {
        // The old value goes first, so the arguments must not refer into it. If the constructor
        // throws, the Any stays empty.
        reset();
        Construct<std::decay_t<T>>(std::forward<A>(args)...);
        return *OpsFor<std::decay_t<T>>::Ptr(*this);
    }

    void reset() noexcept {
        if (ops_) {
            ops_->destroy(*this);
            ops_ = nullptr;
        }
    }
    void swap(Any& other) noexcept {
        Any tmp(std::move(other));
        other = std::move(*this);
        *this = std::move(tmp);
    }
    bool has_value() const noexcept { return ops_ != nullptr; }
    const std::type_info& type() const noexcept { return ops_ ? ops_->type() : typeid(void); }

    // Pointer to the value when it is a T, else null.
    // Once the type matches, where it is kept follows from T: no call through the table.
    template <class T>
    const T* Get() const noexcept {
        if (!ops_ || !IsType<T>()) return nullptr;
        // The const_cast serves just to share Ptr; the result is const again.
        return OpsFor<T>::Ptr(const_cast<Any&>(*this));
    }
    template <class T>
    T* Get() noexcept {
        if (!ops_ || !IsType<T>()) return nullptr;
        return OpsFor<T>::Ptr(*this);
    }

    // Whether a value of T is kept in the inline buffer.
    template <class T>
    static constexpr bool kStoredInline = sizeof(T) <= kInlineSize && alignof(T) <= alignof(std::max_align_t) &&
                                          std::is_nothrow_move_constructible_v<T>;

private:
    struct Ops {
        const std::type_info& (*type)();
        void (*destroy)(Any&) noexcept;
        void (*copy)(const Any& from, Any& to);
        void (*move)(Any& from, Any& to) noexcept;
        void* (*address)(Any&) noexcept;
    };

    template <class T>
    struct OpsFor {
        static const std::type_info& Type() { return typeid(T); }
        static void* Address(Any& a) noexcept { return Ptr(a); }
        static T* Ptr(Any& a) noexcept {
            if constexpr (kStoredInline<T>)
                return std::launder(reinterpret_cast<T*>(a.buffer_));
            else
                return *reinterpret_cast<T**>(a.buffer_);
        }
        static void Destroy(Any& a) noexcept {
            if constexpr (kStoredInline<T>)
                Ptr(a)->~T();
            else
                delete Ptr(a);
        }
        static void Copy(const Any& from, Any& to) { to.Construct<T>(*Ptr(const_cast<Any&>(from))); }
        // Expects `to` to be empty, since a value already there would be overwritten without being
        // destroyed. Heap values change hands by pointer, so this is noexcept even for a T whose
        // own move may throw.
        static void Move(Any& from, Any& to) noexcept {
            if constexpr (kStoredInline<T>) {
                ::new (static_cast<void*>(to.buffer_)) T(std::move(*Ptr(from)));
                // Clearing from.ops_ below means nothing else will destroy the moved-from value.
                Ptr(from)->~T();
            } else {
                *reinterpret_cast<T**>(to.buffer_) = Ptr(from);
            }
            to.ops_ = from.ops_;
            from.ops_ = nullptr;
        }
        static constexpr Ops kOps{&Type, &Destroy, &Copy, &Move, &Address};
    };

    template <class T, class... A>
    void Construct(A&&... args) {
        if constexpr (kStoredInline<T>)
            ::new (static_cast<void*>(buffer_)) T(std::forward<A>(args)...);
        else
            *reinterpret_cast<T**>(buffer_) = new T(std::forward<A>(args)...);
        // Set last: if the constructor above throws, ops_ is still null and the destructor does
        // not touch a value that was not built.
        ops_ = &OpsFor<T>::kOps;
    }
    void* Data() noexcept { return ops_ ? ops_->address(*this) : nullptr; }
    template <class T>
    bool IsType() const noexcept {
        // Needs a value present. The address test is the quick path; the type_info test covers a
        // type whose table exists more than once, as can happen across shared libraries.
        return ops_ == &OpsFor<T>::kOps || ops_->type() == typeid(T);
    }

    template <class T>
    friend struct OpsFor;

    alignas(std::max_align_t) unsigned char buffer_[kInlineSize];
    const Ops* ops_ = nullptr;
};

// References and const are dropped for the lookup, so any_cast<const X&> finds an X and returns a
// reference into the Any, valid until that value is replaced or destroyed.
template <class T>
T any_cast(const Any& a) {
    using U = std::remove_cvref_t<T>;
    const U* p = a.template Get<U>();
    if (!p) throw std::bad_any_cast();
    return static_cast<T>(*p);
}
template <class T>
T any_cast(Any& a) {
    using U = std::remove_cvref_t<T>;
    U* p = a.template Get<U>();
    if (!p) throw std::bad_any_cast();
    return static_cast<T>(*p);
}
// The value is moved out, but the Any still holds the moved-from object and has_value() stays
// true.
template <class T>
T any_cast(Any&& a) {
    using U = std::remove_cvref_t<T>;
    U* p = a.template Get<U>();
    if (!p) throw std::bad_any_cast();
    return static_cast<T>(std::move(*p));
}
// The pointer forms report a null argument, an empty Any or a wrong type as null instead of
// throwing.
template <class T>
const T* any_cast(const Any* a) noexcept {
    return a ? a->template Get<T>() : nullptr;
}
template <class T>
T* any_cast(Any* a) noexcept {
    return a ? a->template Get<T>() : nullptr;
}

}  // namespace engine
