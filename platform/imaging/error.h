#pragma once

#include <stdexcept>
#include <string>

namespace imaging {

// What went wrong, for callers and tests that need more than the text.
enum class ErrorCode {
    Damaged,      // the data claims a format but breaks its rules or ends early
    TooLarge,     // the picture would exceed the decode budget
    Unsupported,  // valid data of a kind the codec does not handle
    Invalid,      // the caller passed a picture an encoder cannot write
    Resources,    // memory ran out inside a C library or inside our callback from one
};

// Raised by decoders for damaged data and by encoders and operations for pictures they cannot take.
class ImageError : public std::runtime_error {
public:
    ImageError(ErrorCode code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    ErrorCode code() const { return m_code; }

private:
    ErrorCode m_code;
};

}  // namespace imaging
