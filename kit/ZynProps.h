// Helpers for the kit's published-property tables (private to the kit).
#pragma once

#include "desk/Classes.h"
#include "desk/Types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace zyn::detail {

/// Names in form data match without regard to ASCII case, as the form reader
/// matches every other name.
[[nodiscard]] constexpr bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

/// A property name as a template argument.
template <std::size_t N>
struct TPropName {
    char Text[N];
    constexpr TPropName(const char (&text)[N]) {  // implicit: names are written as literals
        for (std::size_t i = 0; i < N; ++i) Text[i] = text[i];
    }
    [[nodiscard]] constexpr std::string_view View() const { return {Text, N - 1}; }
};

/// Applies a stored value through the base class's own property of that name.
template <class Base, TPropName Name>
void WriteInherited(desk::TComponent& instance, const desk::TPropValue& value, desk::TReader& reader) {
    const desk::TPropInfo* prop = Base::StaticClassInfo.FindProp(Name.View());
    if (!prop) throw desk::EInvalidOperation("Unknown property " + std::string(Name.View()));
    prop->Write(instance, value, reader);
}

/// Reads a value through the base class's own property of that name.
template <class Base, TPropName Name>
std::optional<desk::TPropValue> ReadInherited(const desk::TComponent& instance, desk::TWriter& writer) {
    const desk::TPropInfo* prop = Base::StaticClassInfo.FindProp(Name.View());
    if (!prop || !prop->Read) return std::nullopt;
    return prop->Read(instance, writer);
}

/// A property published again with the base's reading and writing, and the
/// stored default this class gives it.
template <class Base, TPropName Name>
constexpr desk::TPropInfo InheritedProp(std::optional<desk::TPropValue> storedDefault = std::nullopt) {
    return {Name.View(), &WriteInherited<Base, Name>, &ReadInherited<Base, Name>, storedDefault};
}

/// A stored value as the type of a field or of a write method's argument:
/// Boolean, 16-bit integer ("Range check error" outside), or real (whole
/// numbers are stored without a fraction).
template <class T>
T StoredAs(const desk::TPropValue& value, std::string_view prop) {
    if constexpr (std::is_same_v<T, bool>) {
        return desk::PropBool(value, prop);
    } else if constexpr (std::is_same_v<T, desk::Integer>) {
        return desk::Range16(desk::PropInt(value, prop));
    } else {
        static_assert(std::is_same_v<T, double>);
        return desk::PropDouble(value, prop);
    }
}

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};
template <class C, class A>
struct MemberOf<void (C::*)(A)> {
    using Class = C;
    using Type = A;
};

/// A field's value as form data stores it.
template <auto Field>
std::optional<desk::TPropValue> ReadField(const desk::TComponent& c, desk::TWriter&) {
    using M = MemberOf<decltype(Field)>;
    const auto value = static_cast<const typename M::Class&>(c).*Field;
    if constexpr (std::is_same_v<typename M::Type, desk::Integer>)
        return desk::TPropValue{std::int64_t{value}};
    else
        return desk::TPropValue{value};
}

/// A property read and written through its field, with its stored default.
template <auto Field, TPropName Name>
constexpr desk::TPropInfo FieldProp(std::optional<desk::TPropValue> storedDefault = std::nullopt) {
    using M = MemberOf<decltype(Field)>;
    return {Name.View(),
            [](desk::TComponent& c, const desk::TPropValue& v, desk::TReader&) {
                static_cast<typename M::Class&>(c).*Field = StoredAs<typename M::Type>(v, Name.View());
            },
            &ReadField<Field>, storedDefault};
}

/// A property read from its field and written through its write method.
template <auto Setter, auto Field, TPropName Name>
constexpr desk::TPropInfo SetterProp(std::optional<desk::TPropValue> storedDefault = std::nullopt) {
    using M = MemberOf<decltype(Setter)>;
    return {Name.View(),
            [](desk::TComponent& c, const desk::TPropValue& v, desk::TReader&) {
                (static_cast<typename M::Class&>(c).*Setter)(StoredAs<typename M::Type>(v, Name.View()));
            },
            &ReadField<Field>, storedDefault};
}

}  // namespace zyn::detail
