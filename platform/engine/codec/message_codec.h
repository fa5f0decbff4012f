#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/codec/encodable_value.h"

// The standard message codec: one value per message, in the standard wire format (a type byte, then
// the payload, little-endian; sizes as 0..253 in one byte, 254 + uint16 or 255 + uint32; the elements
// of typed lists aligned to their own size from the start of the message).
namespace vellum {

std::vector<uint8_t> encodeMessage(const EncodableValue& value);

// Decodes exactly one value that fills the whole message. Malformed bytes (truncated, an unknown type
// byte, a size past the end, trailing bytes, nesting deeper than a fixed limit) give nothing.
std::optional<EncodableValue> decodeMessage(std::span<const uint8_t> message);

// Building blocks for the method codec: append one value, or read one value at `offset` (advanced past
// it). The read gives nothing on malformed bytes and leaves `offset` unspecified then.
void writeValue(std::vector<uint8_t>& out, const EncodableValue& value);
std::optional<EncodableValue> readValue(std::span<const uint8_t> message, size_t& offset);
// The type byte and size that go before `size` bytes of a byte list.
void writeByteListHeader(std::vector<uint8_t>& out, size_t size);
// The length of the header at `offset` when it starts a byte list that ends exactly where the message
// does; nothing otherwise.
std::optional<size_t> byteListHeaderSize(std::span<const uint8_t> message, size_t offset);

}  // namespace vellum
