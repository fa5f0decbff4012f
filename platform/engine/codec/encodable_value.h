#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

// The values that travel on the engine's channels. No Qt: both sides of a channel (the program and
// the application module) and the plain unit tests use the same types.
namespace vellum {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

using EncodableVariant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                                      std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                                      std::vector<float>, std::vector<double>, EncodableList, EncodableMap>;

// A recursive variant: lists and maps hold further values. The default value is null (monostate).
// The variant is held, not inherited: the standard variant's comparison operators cannot be
// instantiated for a type that contains itself, so EncodableValue defines its own order.
class EncodableValue {
public:
    EncodableValue() = default;
    // A string literal is text, never a bool.
    EncodableValue(const char* text) : m_value(std::string(text)) {}
    template <typename T, typename = std::enable_if_t<!std::is_same_v<std::decay_t<T>, EncodableValue> &&
                                                      std::is_constructible_v<EncodableVariant, T&&>>>
    EncodableValue(T&& value) : m_value(std::forward<T>(value)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    size_t index() const { return m_value.index(); }

    // The held value when it has that type, otherwise nullptr.
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&m_value);
    }
    template <typename T>
    T* get() {
        return std::get_if<T>(&m_value);
    }

    const EncodableVariant& variant() const { return m_value; }

    // Values of different types order by type index; values of one type by their content.
    friend bool operator==(const EncodableValue& a, const EncodableValue& b);
    friend bool operator<(const EncodableValue& a, const EncodableValue& b);

private:
    EncodableVariant m_value;
};

}  // namespace vellum
