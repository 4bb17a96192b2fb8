// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Components with owners, and the published-property tables that form data is
// read through.
//
// An owner frees the components it owns when it is destroyed, the last
// created first. A component can ask to be told when another one goes away
// (FreeNotification); the notification arrives from the base destructor, so
// the receiver may compare the pointer but must not call into the object.
#pragma once

#include "desk/Export.h"
#include "desk/Types.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace desk {

class TComponent;
class TForm;

/// Names in form data and class tables compare without regard to ASCII case,
/// as identifiers of the desktop's language do.
[[nodiscard]] constexpr bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

namespace detail {
/// The class of a member pointer, and the type its field holds or its write
/// method takes (`void (C::*)(A)`).
template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};
template <class C, class A>
struct MemberOf<void (C::*)(A)> {
    using Class = C;
    using Type = std::remove_cvref_t<A>;
};
}  // namespace detail

/// Root of the class tree; Sender arguments are TObject pointers.
class ZYN_DESK_API TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

enum class TOperation : std::uint8_t { opInsert, opRemove };

/// Handler with a Sender (bound to an object when it is a method).
using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---------------------------------------------------------------------------
// Form data: stored property values, read by ReadComponents

/// An identifier in form data: a method name for an event, a colour name
/// (clBlack) for a colour.
struct TIdent {
    std::string_view Name;
};

/// A picture stored with the form: the bytes of a PNG or BMP file image.
struct TPictureData {
    std::span<const std::uint8_t> Bytes;
};

/// A set of identifiers ([fsBold, fsItalic]); the names stay in stored order.
struct TSetValue {
    std::span<const TIdent> Items;
};

using TPropValue = std::variant<bool, std::int64_t, double, std::string_view, TIdent, TPictureData, TSetValue>;

/// Equal values of the same kind (a picture equals no value).
[[nodiscard]] ZYN_DESK_API bool SameValue(const TPropValue& a, const TPropValue& b);

/// One stored property value.
struct TStoredProp {
    std::string_view Name;
    TPropValue Value;
};

struct TClassInfo;

/// One stored component: its class, its name and its stored values in the
/// order in which they are applied.
struct TStoredComponent {
    const TClassInfo* Class;
    std::string_view Name;
    std::vector<TStoredProp> Props;
};

/// A stored form: the form's own values, then its components in creation
/// order. Every component is owned by the form and has it as its parent.
struct TStoredForm {
    std::string_view Name;
    std::vector<TStoredProp> Props;
    std::vector<TStoredComponent> Components;
};

/// What a property writer needs besides the value: the form being read, to
/// resolve method names.
struct TReader {
    TForm& Root;
    /// The class whose published methods event names refer to (the root's
    /// class as ReadComponents was given it); null: Root.ClassInfo().
    const TClassInfo* RootClass = nullptr;
};

/// What a property reader needs besides the instance: the form being
/// written, to name event handlers, and storage for values made on the way
/// (a picture's file image, a set's names) that lasts as long as the writer.
class ZYN_DESK_API TWriter {
public:
    explicit TWriter(const TForm& root, const TClassInfo* rootClass = nullptr) : Root(root), RootClass(rootClass) {}
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    const TForm& Root;
    /// The class whose published methods name event handlers; null: Root.ClassInfo().
    const TClassInfo* RootClass;

    std::span<const std::uint8_t> Keep(std::vector<std::uint8_t> bytes);
    std::span<const TIdent> Keep(std::vector<TIdent> items);

private:
    std::deque<std::vector<std::uint8_t>> bytes_;
    std::deque<std::vector<TIdent>> sets_;
};

/// A published property: how a stored value is applied to an instance and,
/// for properties that form data keeps, how the value is read back.
struct TPropInfo {
    std::string_view Name;
    void (*Write)(TComponent& instance, const TPropValue& value, TReader& reader);
    /// The instance's value as form data stores it; nothing when there is
    /// nothing to store (no picture, no handler). Null: never stored.
    std::optional<TPropValue> (*Read)(const TComponent& instance, TWriter& writer) = nullptr;
    /// The stored default: a value equal to it is left out of form data.
    /// None: the value is always stored.
    std::optional<TPropValue> Default = std::nullopt;
};

/// A published method of a form class, named in form data as an event handler.
struct TMethodInfo {
    std::string_view Name;
    /// Binds the method of `form` to the event `eventName` of `target`;
    /// false when the method does not fit that event.
    bool (*Bind)(TForm& form, TComponent& target, std::string_view eventName);
    /// True when the event `eventName` of `target` holds this method of `form`
    /// (the form writer names handlers with it). Null: never reported.
    bool (*IsBound)(const TForm& form, const TComponent& target, std::string_view eventName) = nullptr;
};

/// A published field of a form class: the form's reference to one of its
/// components, set by name when the form is read.
struct TFieldInfo {
    std::string_view Name;
    void (*Bind)(TForm& form, TComponent* component);
};

/// Published facts about a class: its name, how form data creates it, its
/// published properties and methods, and its base class.
struct ZYN_DESK_API TClassInfo {
    std::string_view Name;
    const TClassInfo* Parent;
    TComponent* (*Create)(TComponent* owner);  ///< null for classes form data cannot create
    std::span<const TPropInfo> Props;
    std::span<const TMethodInfo> Methods;
    std::span<const TFieldInfo> Fields;

    /// The property `name` of this class or a base; null if none.
    [[nodiscard]] const TPropInfo* FindProp(std::string_view name) const;
    [[nodiscard]] const TMethodInfo* FindMethod(std::string_view name) const;
    [[nodiscard]] const TFieldInfo* FindField(std::string_view name) const;
    [[nodiscard]] bool InheritsFrom(const TClassInfo& base) const;
};

// Helpers for property writers: the value as a given type, or an
// EInvalidOperation naming the property.
[[nodiscard]] ZYN_DESK_API bool PropBool(const TPropValue& v, std::string_view prop);
[[nodiscard]] ZYN_DESK_API std::int64_t PropInt(const TPropValue& v, std::string_view prop);
[[nodiscard]] ZYN_DESK_API double PropDouble(const TPropValue& v, std::string_view prop);
[[nodiscard]] ZYN_DESK_API std::string_view PropString(const TPropValue& v, std::string_view prop);
[[nodiscard]] ZYN_DESK_API std::string_view PropIdent(const TPropValue& v, std::string_view prop);
[[nodiscard]] ZYN_DESK_API TPictureData PropPicture(const TPropValue& v, std::string_view prop);

// ---------------------------------------------------------------------------
// Components

class ZYN_DESK_API TComponent : public TObject {
public:
    /// Inserts the new component into owner's list (owner may be null).
    explicit TComponent(TComponent* owner);
    /// Tells every component that asked (FreeNotification), frees the owned
    /// components, last created first, and leaves the owner's list.
    ~TComponent() override;

    [[nodiscard]] TComponent* Owner() const { return owner_; }
    [[nodiscard]] int ComponentCount() const { return static_cast<int>(components_.size()); }
    /// Owned component `index` in creation order; "Range check error" outside.
    [[nodiscard]] TComponent* Components(int index) const;
    /// The owned component called `name`, or null.
    [[nodiscard]] TComponent* FindComponent(std::string_view name) const;

    std::string Name;
    std::int32_t Tag = 0;
    std::string Hint;
    std::int16_t Cursor = 0;

    /// `other` is told (Notification with opRemove) when this component is
    /// destroyed. Mutual: this one is also told when `other` goes first.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    /// Class membership test (the class or a derived one).
    template <class T>
    [[nodiscard]] bool Is() const {
        if constexpr (std::is_base_of_v<T, TComponent>)
            return true;
        else
            return dynamic_cast<const T*>(this) != nullptr;
    }

    /// Published class facts of the dynamic class.
    [[nodiscard]] virtual const TClassInfo& ClassInfo() const;
    static const TClassInfo StaticClassInfo;

    /// Called once after form data has been applied to every component.
    virtual void Loaded() {}

protected:
    /// A component that asked is going away (opRemove).
    virtual void Notification(TComponent* component, TOperation operation);
    /// Frees the owned components, last created first. Destructors of classes
    /// whose owned components need the derived object intact (a container
    /// whose children unlink from it, the application) call this first.
    void DestroyComponents();

private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    bool destroying_ = false;
};

/// What ReadComponents is doing, for naming the place of an error: the
/// stored component (null: the form itself) and the value being applied
/// (null: creating it, binding its field or its Loaded).
struct TReadProgress {
    const TStoredComponent* Component = nullptr;
    const TStoredProp* Prop = nullptr;
};

/// Reads a stored form into `root`: first the form's own values, then each
/// component in stored order: constructed (owned by and parented to root),
/// named, its stored values applied in their stored order, and the form field
/// of that name bound to it. Last, Loaded of every component, then of root.
/// EInvalidOperation for an unknown property, method or class. `progress`,
/// when given, always tells what was being done when an error left.
ZYN_DESK_API void ReadComponents(TForm& root, const TClassInfo& rootClass, const TStoredForm& data,
                    TReadProgress* progress = nullptr);

/// Form data of a live form, the counterpart of ReadComponents: the form's
/// name and values, then every component it owns in creation order with its
/// own. A class's values come in its property table's order, its own table
/// first, then each base's properties not published again; values without a
/// reader, with nothing to store or equal to their stored default are left
/// out. The data points into the components and into `writer`.
/// EInvalidOperation for a component of a class form data cannot create.
[[nodiscard]] ZYN_DESK_API TStoredForm WriteComponents(const TForm& root, const TClassInfo& rootClass, TWriter& writer);

/// The published properties of a class in stored order (as WriteComponents
/// lists them), each name once.
[[nodiscard]] ZYN_DESK_API std::vector<const TPropInfo*> StoredProps(const TClassInfo& cls);

/// The colour named by a colour identifier (clBlack ... clBtnHighlight).
ZYN_DESK_API bool IdentToColor(std::string_view ident, std::int32_t& color);
/// The identifier of a named colour, or empty.
[[nodiscard]] ZYN_DESK_API std::string_view ColorToIdent(std::int32_t color);

}  // namespace desk
