// Helpers for the tables of published properties (TClassInfo): a property
// written through a field, a nested field or a write method, or through the
// base class's property of the same name. The stored value is converted to
// the field's or the argument's type with the form reader's checks.
//
//     const desk::TPropInfo kProps[] = {
//         desk::SetterProp<&TImage::SetAutoSize, "AutoSize">(),
//         desk::FieldProp<&TImage::Center, "Center">(),
//         desk::NestedFieldProp<&TForm::Font, &TFont::Height, "Font.Height">(),
//         desk::InheritedProp<desk::TImage, "Left">(),
//     };
#pragma once

#include "desk/Classes.h"
#include "desk/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace desk {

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
void WriteInherited(TComponent& instance, const TPropValue& value, TReader& reader) {
    const TPropInfo* prop = Base::StaticClassInfo.FindProp(Name.View());
    if (!prop) throw EInvalidOperation("Unknown property " + std::string(Name.View()));
    prop->Write(instance, value, reader);
}

/// A property published again with the base's reading and writing.
template <class Base, TPropName Name>
constexpr TPropInfo InheritedProp() {
    return {Name.View(), &WriteInherited<Base, Name>};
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

/// A property read and written through its field.
template <auto Field, TPropName Name>
constexpr TPropInfo FieldProp() {
    using M = detail::MemberOf<decltype(Field)>;
    return {Name.View(), [](TComponent& c, const TPropValue& v, TReader&) {
                static_cast<typename M::Class&>(c).*Field = StoredAs<typename M::Type>(v, Name.View());
            }};
}

/// A property read and written through a field of a field ("Font.Height").
template <auto Outer, auto Inner, TPropName Name>
constexpr TPropInfo NestedFieldProp() {
    using M = detail::MemberOf<decltype(Outer)>;
    using N = detail::MemberOf<decltype(Inner)>;
    return {Name.View(), [](TComponent& c, const TPropValue& v, TReader&) {
                (static_cast<typename M::Class&>(c).*Outer).*Inner = StoredAs<typename N::Type>(v, Name.View());
            }};
}

/// A property written through its write method.
template <auto Setter, TPropName Name>
constexpr TPropInfo SetterProp() {
    using M = detail::MemberOf<decltype(Setter)>;
    return {Name.View(), [](TComponent& c, const TPropValue& v, TReader&) {
                (static_cast<typename M::Class&>(c).*Setter)(StoredAs<typename M::Type>(v, Name.View()));
            }};
}

}  // namespace desk
