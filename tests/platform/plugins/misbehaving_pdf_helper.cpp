// A stand-in for morph-pdf-helper that knows one-page documents of 100 x 100 points and misbehaves
// when asked to render, as a broken document can make the real renderer do:
//   misbehaving_pdf_helper crash        aborts on every render
//   misbehaving_pdf_helper hang         never answers a render
//   misbehaving_pdf_helper crash-once MARKER   aborts on the first render of all its runs (it creates
//                                      MARKER), renders a 1-byte "image" afterwards
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "engine/codec/method_codec.h"
#include "plugins/pdf_rendering/helper_calls.h"
#include "plugins/pdf_rendering/helper_frames.h"

using namespace vellum;

namespace {

bool readAll(uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t got = read(STDIN_FILENO, data, size);
        if (got <= 0) return false;
        data += got, size -= size_t(got);
    }
    return true;
}

void reply(const std::vector<uint8_t>& envelope) {
    const std::vector<uint8_t> framed = pdf_helper::frame(envelope);
    if (write(STDOUT_FILENO, framed.data(), framed.size()) != ssize_t(framed.size())) std::exit(1);
}

int64_t integer(const EncodableValue& arguments, const char* key) {
    const auto& value = arguments.get<EncodableMap>()->at(EncodableValue(key));
    return value.get<int64_t>() ? *value.get<int64_t>() : *value.get<int32_t>();
}

int64_t documentOf(const EncodableValue& arguments) {
    return integer(arguments, pdf_helper::kDocumentKey);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "crash";
    std::set<int64_t> open;
    for (;;) {
        uint8_t header[4];
        if (!readAll(header, 4)) return 0;
        std::vector<uint8_t> payload(uint32_t(header[0]) | uint32_t(header[1]) << 8 |
                                     uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24);
        if (!readAll(payload.data(), payload.size())) return 0;
        const MethodCall call = *decodeMethodCall(payload);
        if (call.method == pdf_helper::kOpenCall) {
            open.insert(documentOf(call.arguments));
            reply(encodeSuccessEnvelope(
                EncodableMap{{EncodableValue(pdf_helper::kPageCountKey), EncodableValue(int32_t(1))}}));
            continue;
        }
        if (!open.contains(documentOf(call.arguments))) {
            reply(encodeErrorEnvelope("unknown-document", "no such document"));
        } else if (call.method == pdf_helper::kPageSizeCall) {
            reply(encodeSuccessEnvelope(EncodableList{100.0, 100.0}));
        } else if (call.method == pdf_helper::kCloseCall) {
            open.erase(documentOf(call.arguments));
            reply(encodeSuccessEnvelope({}));
        } else if (mode == "hang") {
            // No answer; the next request is read as if this one had been forgotten.
        } else if (mode == "crash-once" && std::ifstream(argv[2]).good()) {
            reply(encodeSuccessEnvelope(std::vector<uint8_t>{7}));
        } else {
            if (mode == "crash-once") std::ofstream(argv[2]) << "crashed";
            std::abort();
        }
    }
}
