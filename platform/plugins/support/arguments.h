#pragma once

#include <optional>
#include <string>

#include <QString>

#include "engine/codec/encodable_value.h"

// Reading method-call arguments: each read gives nothing when the value is missing or of another type.
namespace plugins {

const vellum::EncodableValue* mapEntry(const vellum::EncodableValue& arguments, const char* key);
// int32 or int64 that fits in 64 bits.
std::optional<int64_t> integerArgument(const vellum::EncodableValue* value);
// A real, or an integer read as a real.
std::optional<double> realArgument(const vellum::EncodableValue* value);
std::optional<QString> textArgument(const vellum::EncodableValue* value);
// A list of texts; nothing when an entry is not a text.
std::optional<QStringList> textListArgument(const vellum::EncodableValue* value);

// UTF-8 text to the layer's wide strings (UTF-16 units in wchar_t) and back.
std::wstring wideFromQString(const QString& text);

}  // namespace plugins
