#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The pipe between the PDF rendering plug-in and its helper program carries frames: a 32-bit
// little-endian length, then that many bytes. A request frame holds a method call, a reply frame a
// reply envelope, both in the standard method codec. One request is answered before the next is sent.
namespace pdf_helper {

// A frame longer than this is a broken stream, not a reply: it is far above any page the render
// budget lets through.
inline constexpr uint32_t kMaxFrameBytes = 1u << 30;

// The length that starts the frame of `payloadSize` bytes.
std::array<uint8_t, 4> frameHeader(size_t payloadSize);
std::vector<uint8_t> frame(std::span<const uint8_t> payload);

// Takes the first whole frame off the front of `buffer`: its payload, or nothing while the frame is
// still incomplete. A length above kMaxFrameBytes throws std::runtime_error.
std::optional<std::vector<uint8_t>> takeFrame(std::vector<uint8_t>& buffer);

}  // namespace pdf_helper
