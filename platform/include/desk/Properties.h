// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Helpers for the tables of published properties (TClassInfo): a property
/// written through a field, a nested field or a write method, or through the
/// base class's property of the same name, and read back for the form writer
/// from its field (or the base's property). The stored value is converted to
/// the field's or the argument's type with the form reader's checks; the
/// optional argument is the stored default, a value the writer leaves out.
///
/// \code
/// const desk::TPropInfo kProps[] = {
///     desk::SetterProp<&TImage::SetAutoSize, &TImage::AutoSize, "AutoSize">(false),
///     desk::FieldProp<&TImage::Center, "Center">(false),
///     desk::NestedFieldProp<&TForm::Font, &TFont::Height, "Font.Height">(),
///     desk::InheritedProp<desk::TImage, "Left">(),
/// };
/// \endcode
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Classes.h"
#include "desk/ReadOnly.h"
#include "desk/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace desk {

/// \addtogroup desk_core
/// @{

/// A property name as a template argument.
template <std::size_t N>
struct TPropName {
    char Text[N];  ///< the name and its terminating zero
    /// The name of a literal; implicit, so that names are written as literals.
    constexpr TPropName(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) Text[i] = text[i];
    }
    /// The name without its terminating zero.
    [[nodiscard]] constexpr std::string_view View() const { return {Text, N - 1}; }
};

/// Applies a stored value through the base class's own property of that name.
template <class Base, TPropName Name>
void WriteInherited(TComponent& instance, const TPropValue& value, TReader& reader) {
    const TPropInfo* prop = Base::StaticClassInfo.FindProp(Name.View());
    if (!prop) throw EInvalidOperation("Unknown property " + std::string(Name.View()));
    prop->Write(instance, value, reader);
}

/// Reads a value through the base class's own property of that name.
template <class Base, TPropName Name>
std::optional<TPropValue> ReadInherited(const TComponent& instance, TWriter& writer) {
    const TPropInfo* prop = Base::StaticClassInfo.FindProp(Name.View());
    if (!prop || !prop->Read) return std::nullopt;
    return prop->Read(instance, writer);
}

/// A property published again with the base's reading and writing, and the
/// stored default this class gives it.
template <class Base, TPropName Name>
constexpr TPropInfo InheritedProp(std::optional<TPropValue> storedDefault = std::nullopt) {
    return {Name.View(), &WriteInherited<Base, Name>, &ReadInherited<Base, Name>, storedDefault};
}

/// A stored value as the type of a field or of a write method's argument:
/// Boolean, 16-bit integer (Integer, or int for coordinates and counts;
/// "Range check error" outside), real (whole numbers are stored without a
/// fraction) or string.
template <class T>
T StoredAs(const TPropValue& value, std::string_view prop) {
    if constexpr (std::is_same_v<T, bool>) {
        return PropBool(value, prop);
    } else if constexpr (std::is_same_v<T, Integer> || std::is_same_v<T, int>) {
        return Range16(PropInt(value, prop));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return std::string(PropString(value, prop));
    } else {
        static_assert(std::is_same_v<T, double>);
        return PropDouble(value, prop);
    }
}

/// A value as form data stores it; a string is viewed in place, so the value
/// must be a reference to the component's own field.
template <class T>
TPropValue StoredValue(const T& value) {
    if constexpr (std::is_same_v<T, Integer> || std::is_same_v<T, int>)
        return TPropValue{std::int64_t{value}};
    else if constexpr (std::is_same_v<T, std::string>)
        return TPropValue{std::string_view(value)};
    else
        return TPropValue{value};
}

/// A member's value as form data stores it: `Get` is a field or a getter of
/// `Class`. A string must come as a reference to the component's own text.
template <class Class, auto Get>
std::optional<TPropValue> ReadMember(const TComponent& c, TWriter&) {
    using R = std::invoke_result_t<decltype(Get), const Class&>;
    static_assert(std::is_reference_v<R> || !std::is_same_v<std::remove_cvref_t<R>, std::string>);
    return StoredValue(FieldValue(std::invoke(Get, static_cast<const Class&>(c))));
}

/// A field of a field's value as form data stores it.
template <auto Outer, auto Inner>
std::optional<TPropValue> ReadNestedField(const TComponent& c, TWriter&) {
    using M = detail::MemberOf<decltype(Outer)>;
    return StoredValue((static_cast<const typename M::Class&>(c).*Outer).*Inner);
}

/// A property read and written through its field, with its stored default.
template <auto Field, TPropName Name>
constexpr TPropInfo FieldProp(std::optional<TPropValue> storedDefault = std::nullopt) {
    using M = detail::MemberOf<decltype(Field)>;
    return {Name.View(),
            [](TComponent& c, const TPropValue& v, TReader&) {
                static_cast<typename M::Class&>(c).*Field = StoredAs<typename M::Type>(v, Name.View());
            },
            &ReadMember<typename M::Class, Field>, storedDefault};
}

/// A property read and written through a field of a field ("Font.Height").
template <auto Outer, auto Inner, TPropName Name>
constexpr TPropInfo NestedFieldProp(std::optional<TPropValue> storedDefault = std::nullopt) {
    using M = detail::MemberOf<decltype(Outer)>;
    using N = detail::MemberOf<decltype(Inner)>;
    return {Name.View(),
            [](TComponent& c, const TPropValue& v, TReader&) {
                (static_cast<typename M::Class&>(c).*Outer).*Inner = StoredAs<typename N::Type>(v, Name.View());
            },
            &ReadNestedField<Outer, Inner>, storedDefault};
}

/// A property read through its field or getter `Get` and written through its
/// write method.
template <auto Setter, auto Get, TPropName Name>
constexpr TPropInfo SetterProp(std::optional<TPropValue> storedDefault = std::nullopt) {
    using M = detail::MemberOf<decltype(Setter)>;
    return {Name.View(),
            [](TComponent& c, const TPropValue& v, TReader&) {
                (static_cast<typename M::Class&>(c).*Setter)(StoredAs<typename M::Type>(v, Name.View()));
            },
            &ReadMember<typename M::Class, Get>, storedDefault};
}

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
