// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// TReadOnly: a field that everyone reads under its own name and only its
/// owning classes write.
///
/// A component publishes some values whose change must go through a write
/// method (a sprite's scale, which also marks its geometry changed) and keeps
/// state of its own that a program may read but must not change (a sprite's
/// place in its stage's list). Such a field is declared as
/// `desk::TReadOnly<T, Owner>` (or with a second class, `Partner`, that also
/// writes it). It converts implicitly to `const T&`, so reading it reads as
/// reading a plain field; assigning it compiles only inside `Owner` and
/// `Partner`. Anywhere else an assignment is an error naming the private
/// assignment operator of this class: the program calls the owner's write
/// method instead.
///
/// Members of a class-type value are read through `->` (`sprite.SprPos->x`)
/// or after a conversion (`desk::TPoint p = sprite.SprPos;`); a pointer value
/// gives its pointee (`sprite.SprBgr->BgrInFrame`). An owned bitmap
/// (`std::unique_ptr<U>`) reads as a `const U*`: the bitmap is seen, not
/// changed, and not taken away.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace desk {

/// \addtogroup desk_core
/// @{

/// Where the tests set a TReadOnly field to a state they examine (defined in
/// the test hooks, desk/Testing.h, which is not installed).
struct TReadOnlyTesting;

/// A value readable by everyone and written only by `Owner` and `Partner`.
/// Costs nothing: it holds the value alone, and every access is inline.
template <class T, class Owner, class Partner = Owner>
class TReadOnly {
public:
    /// The value's type.
    using ValueType = T;

    /// The value, for reading.
    [[nodiscard]] constexpr operator const T&() const noexcept { return value_; }
    /// The value, for reading (where a conversion is not applied, as in a
    /// template argument deduction).
    [[nodiscard]] constexpr const T& Get() const noexcept { return value_; }
    /// A pointer value: the pointee. Any other value: its members, read-only.
    [[nodiscard]] constexpr auto operator->() const noexcept {
        if constexpr (std::is_pointer_v<T>)
            return value_;
        else
            return &value_;
    }

private:
    friend Owner;
    friend Partner;
    friend TReadOnlyTesting;

    constexpr TReadOnly() = default;
    constexpr explicit TReadOnly(const T& value) : value_(value) {}
    TReadOnly(const TReadOnly&) = default;
    // Only the owner writes: a program calls the owner's write method.
    TReadOnly& operator=(const T& value) {
        value_ = value;
        return *this;
    }
    TReadOnly& operator=(const TReadOnly&) = default;
    /// The value, for the owner's in-place changes.
    constexpr T& Ref() noexcept { return value_; }

    T value_{};
};

/// An owned object, readable as a `const U*` by everyone; only `Owner` and
/// `Partner` replace, release or change it.
template <class U, class Deleter, class Owner, class Partner>
class TReadOnly<std::unique_ptr<U, Deleter>, Owner, Partner> {
public:
    /// The value's type.
    using ValueType = std::unique_ptr<U, Deleter>;

    /// The object, read-only, or null.
    [[nodiscard]] const U* get() const noexcept { return value_.get(); }
    /// The object, read-only, or null.
    [[nodiscard]] const U* Get() const noexcept { return value_.get(); }
    /// The object's members, read-only.
    [[nodiscard]] const U* operator->() const noexcept { return value_.get(); }
    /// The object, read-only; it must be present.
    [[nodiscard]] const U& operator*() const noexcept { return *value_; }
    /// Whether there is an object.
    [[nodiscard]] explicit operator bool() const noexcept { return static_cast<bool>(value_); }
    /// Whether there is no object.
    [[nodiscard]] friend bool operator==(const TReadOnly& a, std::nullptr_t) noexcept { return !a.value_; }

private:
    friend Owner;
    friend Partner;
    friend TReadOnlyTesting;

    TReadOnly() = default;
    TReadOnly(const TReadOnly&) = delete;
    // Only the owner writes: a program calls the owner's write method.
    TReadOnly& operator=(ValueType value) noexcept {
        value_ = std::move(value);
        return *this;
    }
    TReadOnly& operator=(const TReadOnly&) = delete;
    /// The object, for the owner's changes.
    U* Mutable() const noexcept { return value_.get(); }

    ValueType value_;
};

/// The value of a field, whether it is a TReadOnly or a plain one (for
/// templates that read fields through member pointers).
template <class T>
[[nodiscard]] constexpr const T& FieldValue(const T& value) noexcept {
    return value;
}
/// The value of a TReadOnly field (an owned object: a `const U*`).
template <class T, class Owner, class Partner>
[[nodiscard]] constexpr decltype(auto) FieldValue(const TReadOnly<T, Owner, Partner>& value) noexcept {
    return value.Get();
}

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
