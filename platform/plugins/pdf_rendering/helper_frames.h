#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The pipe between the PDF rendering plug-in and its helper program carries frames: a 32-bit
// little-endian length, then that many bytes. A request frame holds a method call, a reply frame a
// reply envelope, both in the standard method codec. One request is answered before the next is sent.
// A success envelope whose length has kAttachedFlag set is followed by one more frame, raw bytes that
// are the result in place of the envelope's own: a rendered page goes over as it is, so that the
// plug-in does not copy it out of an envelope.
namespace pdf_helper {

// A frame longer than this is a broken stream, not a reply: it is far above any page the render
// budget lets through.
inline constexpr uint32_t kMaxFrameBytes = 1u << 30;

inline constexpr uint32_t kAttachedFlag = 1u << 31;

// The length that starts the frame of `payloadSize` bytes.
std::array<uint8_t, 4> frameHeader(size_t payloadSize, bool attached = false);
std::vector<uint8_t> frame(std::span<const uint8_t> payload);

struct FrameHeader {
    uint32_t length;
    bool attached;  // a frame of raw bytes follows
};
// What a frame's first 4 bytes say. A length above kMaxFrameBytes throws std::runtime_error.
FrameHeader readFrameHeader(std::span<const uint8_t, 4> header);

}  // namespace pdf_helper
