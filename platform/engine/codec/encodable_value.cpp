/*
 * Defines equality and ordering for EncodableValue. Values of different alternatives compare by
 * variant index, and values of the same alternative by their contents. Lists and maps go element
 * by element through these same operators, so nested values recurse.
 */
#include "engine/codec/encodable_value.h"

#include <algorithm>

namespace vellum {

namespace {

// Pairs of a map compare key first, then value, with EncodableValue's own operators.
bool pairLess(const EncodableMap::value_type& a, const EncodableMap::value_type& b) {
    // The values are compared only when neither key is less, that is, when the keys are
    // equivalent.
    if (a.first < b.first) return true;
    if (b.first < a.first) return false;
    return a.second < b.second;
}

bool pairEqual(const EncodableMap::value_type& a, const EncodableMap::value_type& b) {
    return a.first == b.first && a.second == b.second;
}

}  // namespace

bool operator==(const EncodableValue& a, const EncodableValue& b) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            // The indices matched above, so b holds a T and get returns non-null.
            const T& other = *b.get<T>();
            if constexpr (std::is_same_v<T, EncodableList>) {
                // The four-iterator form also returns false when the lengths differ.
                return std::equal(held.begin(), held.end(), other.begin(), other.end());
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                return std::equal(held.begin(), held.end(), other.begin(), other.end(), pairEqual);
            } else {
                return held == other;
            }
        },
        a.variant());
}

bool operator<(const EncodableValue& a, const EncodableValue& b) {
    // Every value of a lower-index alternative sorts before any value of a higher one, whatever
    // the contents.
    if (a.index() != b.index()) return a.index() < b.index();
    return std::visit(
        [&b](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            const T& other = *b.get<T>();
            if constexpr (std::is_same_v<T, EncodableList>) {
                // Elementwise through the recursive operator<: [1, 2] < [1, 3], and a proper
                // prefix sorts first, so [1] < [1, 0].
                return std::lexicographical_compare(held.begin(), held.end(), other.begin(), other.end());
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                return std::lexicographical_compare(held.begin(), held.end(), other.begin(), other.end(),
                                                    pairLess);
            } else {
                return held < other;
            }
        },
        a.variant());
}

}  // namespace vellum
