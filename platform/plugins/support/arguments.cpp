/*
 * Typed readers for codec values, built so that mapEntry can feed straight into a typed read
 * without separate null or type checks.
 */
#include "plugins/support/arguments.h"

#include <QStringList>

namespace plugins {

using vellum::EncodableList;
using vellum::EncodableMap;
using vellum::EncodableValue;

const EncodableValue* mapEntry(const EncodableValue& arguments, const char* key) {
    const auto* map = arguments.get<EncodableMap>();
    if (!map) return nullptr;
    // The key is wrapped as a text value, so only text keys can match.
    const auto found = map->find(EncodableValue(key));
    return found == map->end() ? nullptr : &found->second;
}

std::optional<int64_t> integerArgument(const EncodableValue* value) {
    if (!value) return std::nullopt;
    // int32 is tried first; either width is widened to int64.
    if (const auto* small = value->get<int32_t>()) return *small;
    if (const auto* large = value->get<int64_t>()) return *large;
    return std::nullopt;
}

std::optional<double> realArgument(const EncodableValue* value) {
    if (!value) return std::nullopt;
    if (const auto* real = value->get<double>()) return *real;
    // Converting to double rounds integers whose magnitude is above 2^53.
    if (auto integer = integerArgument(value)) return double(*integer);
    return std::nullopt;
}

std::optional<QString> textArgument(const EncodableValue* value) {
    if (!value) return std::nullopt;
    if (const auto* text = value->get<std::string>()) return QString::fromStdString(*text);
    return std::nullopt;
}

std::optional<QStringList> textListArgument(const EncodableValue* value) {
    const auto* list = value ? value->get<EncodableList>() : nullptr;
    if (!list) return std::nullopt;
    QStringList texts;
    for (const EncodableValue& entry : *list) {
        auto text = textArgument(&entry);
        // One non-text entry rejects the whole list rather than being skipped.
        if (!text) return std::nullopt;
        texts << *text;
    }
    return texts;
}

std::wstring wideFromQString(const QString& text) {
    std::wstring wide;
    wide.reserve(text.size());
    // Each UTF-16 unit is copied as it is, so a surrogate pair stays two wchar_t values even where
    // wchar_t is 32 bits wide.
    for (QChar unit : text) wide.push_back(wchar_t(unit.unicode()));
    return wide;
}

}  // namespace plugins
