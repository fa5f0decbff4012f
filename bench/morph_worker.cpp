// morph-worker NAME INPUT OUTPUT: runs one conversion worker on a file, for benchmarks and outside
// checks. Exit 0 when OUTPUT was written, 3 when the worker gave nothing, 4 when it raised (its text on
// standard error), 2 for a usage error, 1 when INPUT cannot be read or OUTPUT cannot be written.

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>

#include "image_converters/image_workers.h"
#include "pdf_converters/page_workers.h"

namespace {

enum Exit { written = 0, ioError = 1, usage = 2, gaveNothing = 3, raised = 4 };

ImageWorker findWorker(std::string_view name) {
    if (name == "convertPageToGif") return &convertPageToGif;
    if (name == "convertPageToTiff") return &convertPageToTiff;
    return findImageWorker(name);
}

std::optional<imaging::Bytes> readFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return std::nullopt;
    imaging::Bytes bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0) {
            bytes = imaging::reservedBytes(size_t(size));
            bytes.resize(size_t(size));
        }
        std::rewind(file);
    }
    const bool complete = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!complete) return std::nullopt;
    return bytes;
}

bool writeFile(const char* path, const imaging::Bytes& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool complete = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && complete;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: morph-worker NAME INPUT OUTPUT\n";
        return usage;
    }
    const ImageWorker worker = findWorker(argv[1]);
    if (!worker) {
        std::cerr << "morph-worker: no worker named " << argv[1] << "\n";
        return usage;
    }
    std::optional<imaging::Bytes> source = readFile(argv[2]);
    if (!source) {
        std::cerr << "morph-worker: cannot read " << argv[2] << "\n";
        return ioError;
    }
    std::optional<imaging::Bytes> result;
    try {
        result = worker(std::move(*source));
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return raised;
    }
    if (!result) return gaveNothing;
    if (!writeFile(argv[3], *result)) {
        std::cerr << "morph-worker: cannot write " << argv[3] << "\n";
        return ioError;
    }
    return written;
}
