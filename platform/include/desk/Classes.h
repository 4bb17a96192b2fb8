// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Components with owners, and the published-property tables that form data is
/// read through.
///
/// An owner frees the components it owns when it is destroyed, the last
/// created first. A component can ask to be told when another one goes away
/// (FreeNotification); the notification arrives from the base destructor, so
/// the receiver may compare the pointer but must not call into the object.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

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

/// \addtogroup desk_core
/// @{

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

/// What happened to a component a Notification is about.
enum class TOperation : std::uint8_t {
    opInsert,  ///< it was inserted
    opRemove,  ///< it is going away
};

/// Handler with a Sender (bound to an object when it is a method).
using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---------------------------------------------------------------------------
// Form data: stored property values, read by ReadComponents

/// An identifier in form data: a method name for an event, a colour name
/// (clBlack) for a colour.
struct TIdent {
    std::string_view Name;  ///< the identifier as written
};

/// A picture stored with the form: the bytes of a PNG or BMP file image.
struct TPictureData {
    std::span<const std::uint8_t> Bytes;  ///< the whole file image
};

/// A set of identifiers ([fsBold, fsItalic]); the names stay in stored order.
struct TSetValue {
    std::span<const TIdent> Items;  ///< the names, in stored order
};

/// A stored value: Boolean, integer, real number, string, identifier, picture
/// or set.
using TPropValue = std::variant<bool, std::int64_t, double, std::string_view, TIdent, TPictureData, TSetValue>;

/// Equal values of the same kind (a picture equals no value).
[[nodiscard]] ZYN_DESK_API bool SameValue(const TPropValue& a, const TPropValue& b);

/// One stored property value.
struct TStoredProp {
    std::string_view Name;  ///< the property's name ("Left", "Font.Height")
    TPropValue Value;       ///< the value
};

struct TClassInfo;

/// One stored component: its class, its name and its stored values in the
/// order in which they are applied.
struct TStoredComponent {
    const TClassInfo* Class;         ///< the class that creates it
    std::string_view Name;           ///< the component's name, also its form field's
    std::vector<TStoredProp> Props;  ///< its values, applied in this order
};

/// A stored form: the form's own values, then its components in creation
/// order. Every component is owned by the form and has it as its parent.
struct TStoredForm {
    std::string_view Name;                     ///< the form's name
    std::vector<TStoredProp> Props;            ///< the form's own values
    std::vector<TStoredComponent> Components;  ///< its components in creation order
};

/// What a property writer needs besides the value: the form being read, to
/// resolve method names.
struct TReader {
    TForm& Root;  ///< the form being read
    /// The class whose published methods event names refer to (the root's
    /// class as ReadComponents was given it); null: Root.ClassInfo().
    const TClassInfo* RootClass = nullptr;
};

/// What a property reader needs besides the instance: the form being
/// written, to name event handlers, and storage for values made on the way
/// (a picture's file image, a set's names) that lasts as long as the writer.
class ZYN_DESK_API TWriter {
public:
    /// A writer for the form `root`, its handlers named by the published methods
    /// of `rootClass` (null: root's own class).
    explicit TWriter(const TForm& root, const TClassInfo* rootClass = nullptr) : Root(root), RootClass(rootClass) {}
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    const TForm& Root;  ///< the form being written
    /// The class whose published methods name event handlers; null: Root.ClassInfo().
    const TClassInfo* RootClass;

    /// Keeps `bytes` for as long as the writer lives and views them.
    std::span<const std::uint8_t> Keep(std::vector<std::uint8_t> bytes);
    /// Keeps `items` for as long as the writer lives and views them.
    std::span<const TIdent> Keep(std::vector<TIdent> items);

private:
    std::deque<std::vector<std::uint8_t>> bytes_;
    std::deque<std::vector<TIdent>> sets_;
};

/// A published property: how a stored value is applied to an instance and,
/// for properties that form data keeps, how the value is read back.
struct TPropInfo {
    std::string_view Name;  ///< the name form data gives it
    /// Applies a stored value to an instance of the class; EInvalidOperation
    /// (or ERangeError) for a value that does not fit.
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
    std::string_view Name;  ///< the name form data gives it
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
    std::string_view Name;  ///< the field's name: the component's name
    /// Sets the field of `form` to `component` (null clears it).
    void (*Bind)(TForm& form, TComponent* component);
};

/// Published facts about a class: its name, how form data creates it, its
/// published properties and methods, and its base class.
struct ZYN_DESK_API TClassInfo {
    std::string_view Name;                     ///< the class's name in form data
    const TClassInfo* Parent;                  ///< the base class's facts, or null for the root
    TComponent* (*Create)(TComponent* owner);  ///< null for classes form data cannot create
    std::span<const TPropInfo> Props;          ///< the properties this class publishes (again)
    std::span<const TMethodInfo> Methods;      ///< its published methods (form classes)
    std::span<const TFieldInfo> Fields;        ///< its published fields (form classes)

    /// The property `name` of this class or a base; null if none.
    [[nodiscard]] const TPropInfo* FindProp(std::string_view name) const;
    /// The published method `name` of this class or a base; null if none.
    [[nodiscard]] const TMethodInfo* FindMethod(std::string_view name) const;
    /// The published field `name` of this class or a base; null if none.
    [[nodiscard]] const TFieldInfo* FindField(std::string_view name) const;
    /// This class is `base` or derives from it.
    [[nodiscard]] bool InheritsFrom(const TClassInfo& base) const;
};

/// \name Helpers for property writers
/// The value as a given type, or an EInvalidOperation naming the property
/// `prop`.
/// @{

/// The value as a Boolean.
[[nodiscard]] ZYN_DESK_API bool PropBool(const TPropValue& v, std::string_view prop);
/// The value as an integer.
[[nodiscard]] ZYN_DESK_API std::int64_t PropInt(const TPropValue& v, std::string_view prop);
/// The value as a real number (an integer is taken as one).
[[nodiscard]] ZYN_DESK_API double PropDouble(const TPropValue& v, std::string_view prop);
/// The value as a string.
[[nodiscard]] ZYN_DESK_API std::string_view PropString(const TPropValue& v, std::string_view prop);
/// The value as an identifier's name.
[[nodiscard]] ZYN_DESK_API std::string_view PropIdent(const TPropValue& v, std::string_view prop);
/// The value as a picture's file image.
[[nodiscard]] ZYN_DESK_API TPictureData PropPicture(const TPropValue& v, std::string_view prop);
/// @}

// ---------------------------------------------------------------------------
// Components

/// A component: it has a name, may own other components and publishes
/// properties that form data sets (its ClassInfo).
class ZYN_DESK_API TComponent : public TObject {
public:
    /// Inserts the new component into owner's list (owner may be null).
    explicit TComponent(TComponent* owner);
    /// Tells every component that asked (FreeNotification), frees the owned
    /// components, last created first, and leaves the owner's list.
    ~TComponent() override;

    /// The component that owns this one and frees it, or null.
    [[nodiscard]] TComponent* Owner() const { return owner_; }
    /// The number of components this one owns.
    [[nodiscard]] int ComponentCount() const { return static_cast<int>(components_.size()); }
    /// Owned component `index` in creation order; "Range check error" outside.
    [[nodiscard]] TComponent* Components(int index) const;
    /// The owned component called `name`, or null.
    [[nodiscard]] TComponent* FindComponent(std::string_view name) const;

    std::string Name;         ///< the name form data and FindComponent know it by
    std::int32_t Tag = 0;     ///< published: a number for the program's own use
    std::string Hint;         ///< published: a help text (not shown by the hosts)
    std::int16_t Cursor = 0;  ///< published: the mouse cursor's number (not shown by the hosts)

    /// `other` is told (Notification with opRemove) when this component is
    /// destroyed. Mutual: this one is also told when `other` goes first.
    void FreeNotification(TComponent* other);
    /// Undoes FreeNotification(other), both ways.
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
    /// Published class facts of TComponent: Tag, Hint, Cursor.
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
    const TStoredComponent* Component = nullptr;  ///< the component being read; null: the form
    const TStoredProp* Prop = nullptr;            ///< the value being applied; null: none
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

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
