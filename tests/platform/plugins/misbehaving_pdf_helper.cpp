// A stand-in for morph-pdf-helper that knows documents of 100 x 100-point pages (one page, or N for a
// path that ends in "pages-N.pdf") and renders them, or misbehaves when asked to, as a broken
// document can make the real renderer do:
//   misbehaving_pdf_helper crash        aborts on every render
//   misbehaving_pdf_helper hang         never answers a render
//   misbehaving_pdf_helper crash-once MARKER   aborts on the first render of all its runs (it creates
//                                      MARKER), renders a 1-byte "image" afterwards
//   misbehaving_pdf_helper echo        renders at once; the "image" is the page's index, the width
//                                      and height asked (each modulo 256) and this process's id
//   misbehaving_pdf_helper hang-after-two FOLDER   as echo for the first two pages; on a render of
//                                      any later page it writes its process id into FOLDER/<index>
//                                      and never answers
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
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

int32_t pageCountOf(const EncodableValue& arguments) {
    const auto* path =
        arguments.get<EncodableMap>()->at(EncodableValue(pdf_helper::kPathKey)).get<std::string>();
    std::smatch match;
    if (path && std::regex_search(*path, match, std::regex("pages-([0-9]+)\\.pdf$")))
        return std::stoi(match[1]);
    return 1;
}

std::vector<uint8_t> echo(const EncodableValue& arguments) {
    const auto pid = uint32_t(getpid());
    return {uint8_t(integer(arguments, pdf_helper::kIndexKey)),
            uint8_t(integer(arguments, pdf_helper::kWidthKey)),
            uint8_t(integer(arguments, pdf_helper::kHeightKey)),
            uint8_t(pid),
            uint8_t(pid >> 8),
            uint8_t(pid >> 16),
            uint8_t(pid >> 24)};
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
            reply(encodeSuccessEnvelope(EncodableMap{
                {EncodableValue(pdf_helper::kPageCountKey), EncodableValue(pageCountOf(call.arguments))}}));
            continue;
        }
        if (!open.contains(documentOf(call.arguments))) {
            reply(encodeErrorEnvelope("unknown-document", "no such document"));
        } else if (call.method == pdf_helper::kPageSizeCall) {
            reply(encodeSuccessEnvelope(EncodableList{100.0, 100.0}));
        } else if (call.method == pdf_helper::kCloseCall) {
            open.erase(documentOf(call.arguments));
            reply(encodeSuccessEnvelope({}));
        } else if (mode == "echo" ||
                   (mode == "hang-after-two" && integer(call.arguments, pdf_helper::kIndexKey) < 2)) {
            reply(encodeSuccessEnvelope(echo(call.arguments)));
        } else if (mode == "hang-after-two") {
            // Written whole under another name first: the test reads it as soon as it is there.
            const std::string index = std::to_string(integer(call.arguments, pdf_helper::kIndexKey));
            const std::string folder = argv[2];
            std::ofstream(folder + "/." + index) << getpid();
            std::rename((folder + "/." + index).c_str(), (folder + "/" + index).c_str());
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
