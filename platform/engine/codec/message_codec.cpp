/*
 * Encodes and decodes EncodableValue trees in the wire format the header describes. Writing goes
 * through writeValue, which visits the held alternative, emits its type byte and uses writeSize,
 * writeScalar and writeTypedList for the payload, recursing into lists and maps. Reading goes
 * through the local Reader, which holds the span and a running offset; each read method checks the
 * bounds before it moves and returns false instead of throwing, and readValue recurses with a
 * depth counter. Padding is counted from the start of the buffer or span, so writer and reader
 * must agree on where the message starts.
 */
#include "engine/codec/message_codec.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace vellum {

namespace {

// Type bytes of the standard wire format.
enum Type : uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    // There is no type byte 5 here, so a 5 on input falls to readValue's default branch and the
    // read fails.
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    // Numbered after the map although it is written and read like the other typed lists.
    kFloat32List = 14,
};

// Deep nesting is refused rather than recursed into without bound.
constexpr int kMaxDepth = 256;

// Copies the value's object bytes as they are, so the output follows the host byte order; any
// alignment must be written by the caller beforehand.
template <typename T>
void writeScalar(std::vector<uint8_t>& out, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // the machine is little-endian, as the format
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Example: 253 is one byte; 254 is the byte 254 followed by a uint16, three bytes in all; 70000 is
// the byte 255 followed by a uint32, five bytes in all.
void writeSize(std::vector<uint8_t>& out, size_t size) {
    if (size < 254) {
        out.push_back(uint8_t(size));
    } else if (size <= std::numeric_limits<uint16_t>::max()) {
        out.push_back(254);
        writeScalar(out, uint16_t(size));
    } else {
        out.push_back(255);
        writeScalar(out, uint32_t(size));
    }
}

// Pads with zeros until the buffer length, which is the offset from the message start, is a
// multiple of `alignment`; a length of 5 with alignment 8 gets 3 zeros, and a length of 8 gets
// none.
void writeAlignment(std::vector<uint8_t>& out, size_t alignment) {
    while (out.size() % alignment != 0) out.push_back(0);
}

// Example: two int32 values written at buffer length 0 give the type byte, the size byte 2, two
// zeros up to offset 4, then 8 bytes of elements, 12 bytes in all; byte lists skip the padding.
template <typename T>
void writeTypedList(std::vector<uint8_t>& out, Type type, const std::vector<T>& list) {
    out.push_back(type);
    writeSize(out, list.size());
    if constexpr (sizeof(T) > 1) writeAlignment(out, sizeof(T));
    const auto* bytes = reinterpret_cast<const uint8_t*>(list.data());
    out.insert(out.end(), bytes, bytes + list.size() * sizeof(T));
}

// Reads from `m_data` starting at the given offset; because every advance is checked first,
// `m_offset` never passes `m_data.size()`, which the subtractions in the bound checks rely on.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data, size_t offset) : m_data(data), m_offset(offset) {}

    size_t offset() const { return m_offset; }

    bool readByte(uint8_t& byte) {
        if (m_offset >= m_data.size()) return false;
        byte = m_data[m_offset++];
        return true;
    }

    template <typename T>
    bool readScalar(T& value) {
        // Compares the bytes left rather than adding to the offset, so the check itself cannot
        // overflow.
        if (m_data.size() - m_offset < sizeof(T)) return false;
        std::memcpy(&value, m_data.data() + m_offset, sizeof(T));
        m_offset += sizeof(T);
        return true;
    }

    // Mirrors writeSize; a lead byte of 254 followed by only one more byte fails instead of
    // reading past the end.
    bool readSize(size_t& size) {
        uint8_t first;
        if (!readByte(first)) return false;
        if (first < 254) {
            size = first;
        } else if (first == 254) {
            uint16_t value;
            if (!readScalar(value)) return false;
            size = value;
        } else {
            uint32_t value;
            if (!readScalar(value)) return false;
            size = value;
        }
        return true;
    }

    bool skipAlignment(size_t alignment) {
        // Example: offset 5 with alignment 8 gives (8 - 5) % 8 = 3 bytes to skip; offset 16 gives
        // (8 - 0) % 8 = 0. The skipped bytes are not checked to be zero.
        const size_t padding = (alignment - m_offset % alignment) % alignment;
        if (m_data.size() - m_offset < padding) return false;
        m_offset += padding;
        return true;
    }

    // Checks a count of elements against what is left before allocating anything for them.
    bool hasRoom(size_t count, size_t elementSize) const {
        // Divides instead of multiplying count by elementSize, so a forged huge count cannot
        // overflow; with 10 bytes left and 8-byte elements at most 1 fits.
        return count <= (m_data.size() - m_offset) / elementSize;
    }

    template <typename T>
    bool readTypedList(std::vector<T>& list) {
        // Same order as writeTypedList: size, then padding, then the raw elements.
        size_t count;
        if (!readSize(count)) return false;
        if constexpr (sizeof(T) > 1) {
            if (!skipAlignment(sizeof(T))) return false;
        }
        if (!hasRoom(count, sizeof(T))) return false;
        list.resize(count);
        // Skipped for an empty list, whose data pointer may be null.
        if (count > 0) std::memcpy(list.data(), m_data.data() + m_offset, count * sizeof(T));
        m_offset += count * sizeof(T);
        return true;
    }

    bool readValue(EncodableValue& value, int depth) {
        // The top level is depth 0 and each list or map element adds one, so anything nested more
        // than 256 levels deep fails here.
        if (depth > kMaxDepth) return false;
        uint8_t type;
        if (!readByte(type)) return false;
        switch (type) {
            case kNull: value = std::monostate{}; return true;
            case kTrue: value = true; return true;
            case kFalse: value = false; return true;
            case kInt32: return readInto<int32_t>(value);
            case kInt64: return readInto<int64_t>(value);
            case kFloat64: {
                // Unlike int32 and int64, a double is padded to an 8-byte boundary, which matches
                // what writeValue emits.
                if (!skipAlignment(8)) return false;
                return readInto<double>(value);
            }
            case kString: {
                size_t length;
                if (!readSize(length) || !hasRoom(length, 1)) return false;
                // The bytes are taken as they are, with no check that they form valid UTF-8.
                value = std::string(reinterpret_cast<const char*>(m_data.data() + m_offset), length);
                m_offset += length;
                return true;
            }
            case kUint8List: return readListInto<uint8_t>(value);
            case kInt32List: return readListInto<int32_t>(value);
            case kInt64List: return readListInto<int64_t>(value);
            case kFloat32List: return readListInto<float>(value);
            case kFloat64List: return readListInto<double>(value);
            case kList: {
                size_t count;
                // Every element takes at least one byte.
                if (!readSize(count) || !hasRoom(count, 1)) return false;
                EncodableList list;
                // Safe to reserve because hasRoom has already capped count at the bytes left.
                list.reserve(count);
                for (size_t i = 0; i < count; ++i) {
                    EncodableValue element;
                    if (!readValue(element, depth + 1)) return false;
                    list.push_back(std::move(element));
                }
                value = std::move(list);
                return true;
            }
            case kMap: {
                size_t count;
                // Each entry needs at least two bytes, one type byte for the key and one for the
                // value.
                if (!readSize(count) || !hasRoom(count, 2)) return false;
                EncodableMap map;
                for (size_t i = 0; i < count; ++i) {
                    EncodableValue key;
                    EncodableValue element;
                    if (!readValue(key, depth + 1) || !readValue(element, depth + 1)) return false;
                    // A repeated key overwrites the earlier entry, so the map may end up with
                    // fewer entries than the count on the wire.
                    map.insert_or_assign(std::move(key), std::move(element));
                }
                value = std::move(map);
                return true;
            }
            default: return false;
        }
    }

private:
    template <typename T>
    bool readInto(EncodableValue& value) {
        T scalar;
        if (!readScalar(scalar)) return false;
        value = scalar;
        return true;
    }

    template <typename T>
    bool readListInto(EncodableValue& value) {
        std::vector<T> list;
        if (!readTypedList(list)) return false;
        value = std::move(list);
        return true;
    }

    std::span<const uint8_t> m_data;
    size_t m_offset;
};

}  // namespace

// Every alternative of EncodableVariant has its own branch; the static_assert in the last branch
// stops compilation if an alternative is added without one. Map entries are written in the map's
// key order, so equal maps give equal bytes.
void writeValue(std::vector<uint8_t>& out, const EncodableValue& value) {
    std::visit(
        [&out](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.push_back(kNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(held ? kTrue : kFalse);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                out.push_back(kInt32);
                writeScalar(out, held);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                out.push_back(kInt64);
                writeScalar(out, held);
            } else if constexpr (std::is_same_v<T, double>) {
                out.push_back(kFloat64);
                writeAlignment(out, 8);
                writeScalar(out, held);
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.push_back(kString);
                writeSize(out, held.size());
                out.insert(out.end(), held.begin(), held.end());
            } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                writeTypedList(out, kUint8List, held);
            } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
                writeTypedList(out, kInt32List, held);
            } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
                writeTypedList(out, kInt64List, held);
            } else if constexpr (std::is_same_v<T, std::vector<float>>) {
                writeTypedList(out, kFloat32List, held);
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                writeTypedList(out, kFloat64List, held);
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                out.push_back(kList);
                writeSize(out, held.size());
                for (const EncodableValue& element : held) writeValue(out, element);
            } else {
                static_assert(std::is_same_v<T, EncodableMap>);
                out.push_back(kMap);
                writeSize(out, held.size());
                for (const auto& [key, element] : held) {
                    writeValue(out, key);
                    writeValue(out, element);
                }
            }
        },
        value.variant());
}

std::optional<EncodableValue> readValue(std::span<const uint8_t> message, size_t& offset) {
    // Rejected up front because Reader's bound checks subtract the offset from the size; an offset
    // equal to the size passes this check and fails on the first byte read.
    if (offset > message.size()) return std::nullopt;
    Reader reader(message, offset);
    EncodableValue value;
    if (!reader.readValue(value, 0)) return std::nullopt;
    // Written back only on success; on failure the caller's offset is left as it was.
    offset = reader.offset();
    return value;
}

// The caller appends the bytes itself; byte lists carry no padding, so the bytes follow the size
// directly.
void writeByteListHeader(std::vector<uint8_t>& out, size_t size) {
    out.push_back(kUint8List);
    writeSize(out, size);
}

// Example: offset 1 with 300 data bytes: the type byte, then 254 and a uint16, leave the reader at
// 5; the count 300 must equal the message length minus 5, so the message must be 305 bytes long,
// and the result is 5 - 1 = 4.
std::optional<size_t> byteListHeaderSize(std::span<const uint8_t> message, size_t offset) {
    if (offset >= message.size() || message[offset] != kUint8List) return std::nullopt;
    Reader reader(message, offset + 1);
    size_t count;
    if (!reader.readSize(count) || count != message.size() - reader.offset()) return std::nullopt;
    return reader.offset() - offset;
}

std::vector<uint8_t> encodeMessage(const EncodableValue& value) {
    std::vector<uint8_t> out;
    writeValue(out, value);
    return out;
}

std::optional<EncodableValue> decodeMessage(std::span<const uint8_t> message) {
    size_t offset = 0;
    auto value = readValue(message, offset);
    // Trailing bytes after the value make the whole message invalid.
    if (!value || offset != message.size()) return std::nullopt;
    return value;
}

}  // namespace vellum
