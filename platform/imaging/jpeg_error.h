#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include "imaging/error.h"

// libjpeg reports fatal errors through a callback that must not return. The codec wrappers longjmp
// back to the setjmp in the function that drives libjpeg, which then raises ImageError. That function
// keeps every C++ object it needs outside the jump's reach (in a context that outlives it), so the
// jump never skips a destructor.
namespace imaging {

struct JpegErrorManager {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    ErrorCode code = ErrorCode::Damaged;
    char message[JMSG_LENGTH_MAX] = {};
    int warnings = 0;
};

// Points `common->err` at `errors` with callbacks that print nothing and jump on fatal errors.
// `common->client_data` must be the JpegErrorManager too.
void installJpegErrorManager(jpeg_common_struct* common, JpegErrorManager& errors);

// Records `code` and `message` and jumps back to the setjmp of `errors`.
[[noreturn]] void failJpeg(JpegErrorManager& errors, ErrorCode code, const char* message);

}  // namespace imaging
