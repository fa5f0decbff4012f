#include "imaging/jpeg_error.h"

#include <cstring>

#include <jerror.h>

namespace imaging {

namespace {

// Corrupt-data warnings a stream may raise before it is refused. Real files with a few extraneous
// bytes decode; a stream that keeps resynchronising is treated as damaged instead of ground through.
constexpr int maxWarnings = 100;

JpegErrorManager& managerOf(j_common_ptr common) {
    return *static_cast<JpegErrorManager*>(common->client_data);
}

ErrorCode classify(int msgCode) {
    switch (msgCode) {
        case JERR_BAD_PRECISION:
        case JERR_NOT_COMPILED:
        case JERR_ARITH_NOTIMPL:
        case JERR_CONVERSION_NOTIMPL: return ErrorCode::Unsupported;
        default: return ErrorCode::Damaged;
    }
}

void errorExit(j_common_ptr common) {
    char text[JMSG_LENGTH_MAX];
    (*common->err->format_message)(common, text);
    failJpeg(managerOf(common), classify(common->err->msg_code), text);
}

void emitMessage(j_common_ptr common, int level) {
    if (level >= 0) return;  // trace messages
    JpegErrorManager& errors = managerOf(common);
    // libjpeg pads a stream or a scan that stops early with zeros and decodes grey; that is lost
    // data, and it would let a few hundred bytes claim a whole picture's worth of decoding.
    if (common->err->msg_code == JWRN_JPEG_EOF || common->err->msg_code == JWRN_HIT_MARKER)
        failJpeg(errors, ErrorCode::Damaged, "JPEG data ends early");
    if (++errors.warnings > maxWarnings)
        failJpeg(errors, ErrorCode::Damaged, "JPEG data is corrupt throughout");
}

void outputMessage(j_common_ptr) {}

}  // namespace

void installJpegErrorManager(jpeg_common_struct* common, JpegErrorManager& errors) {
    common->err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = errorExit;
    errors.manager.emit_message = emitMessage;
    errors.manager.output_message = outputMessage;
    common->client_data = &errors;
}

void failJpeg(JpegErrorManager& errors, ErrorCode code, const char* message) {
    errors.code = code;
    std::strncpy(errors.message, message, sizeof errors.message - 1);
    std::longjmp(errors.jump, 1);
}

}  // namespace imaging
