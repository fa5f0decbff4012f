#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

// The values that travel on the engine's channels. No Qt: both sides of a channel (the program and
// the application module) and the plain unit tests use the same types.
namespace vellum {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

using EncodableVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                 std::vector<int32_t>, std::vector<int64_t>, std::vector<float>, std::vector<double>,
                 EncodableList, EncodableMap>;

// A recursive variant: lists and maps hold further values. The default value is null (monostate).
class EncodableValue : public EncodableVariant {
public:
    using EncodableVariant::EncodableVariant;
    using EncodableVariant::operator=;

    EncodableValue() = default;
    // A string literal is text, not a bool (the variant's pointer-to-bool conversion would win).
    EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

    // Convenience reads: the held value when it has that type, otherwise nullptr.
    template <typename T>
    const T* get() const {
        return std::get_if<T>(static_cast<const EncodableVariant*>(this));
    }

    const EncodableVariant& variant() const { return *this; }

    friend bool operator==(const EncodableValue& a, const EncodableValue& b) {
        return a.variant() == b.variant();
    }
    friend bool operator<(const EncodableValue& a, const EncodableValue& b) {
        return a.variant() < b.variant();
    }
};

}  // namespace vellum
