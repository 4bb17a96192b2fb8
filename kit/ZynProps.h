// Helpers for the kit's published-property tables (private to the kit).
#pragma once

#include "desk/Classes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace zyn::detail {

/// A property name as a template argument.
template <std::size_t N>
struct TPropName {
    char Text[N];
    constexpr TPropName(const char (&text)[N]) {  // NOLINT: implicit by design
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

/// A property published again with the base's reading and writing.
template <class Base, TPropName Name>
constexpr desk::TPropInfo InheritedProp() {
    return {Name.View(), &WriteInherited<Base, Name>};
}

/// A real value from form data; whole numbers are stored without a fraction.
inline double StoredDouble(const desk::TPropValue& value, std::string_view prop) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) return static_cast<double>(*n);
    return desk::PropDouble(value, prop);
}

}  // namespace zyn::detail
