// concurrent-conversions NAME INPUT [RUNS]: runs the conversion worker NAME on INPUT twice one after
// the other, then twice started together on two threads (as two quick taps start two background
// conversions), RUNS times each in turn, and prints the median wall times and their ratio.
// Exit 0 when every run gave a result, 1 otherwise, 2 for a usage error.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "image_converters/image_workers.h"

namespace {

using Clock = std::chrono::steady_clock;

// A copy of the source for one conversion, made before the clock starts.
imaging::Bytes copyOf(const imaging::Bytes& source) {
    imaging::Bytes copy = imaging::reservedBytes(source.size());
    copy.assign(source.begin(), source.end());
    return copy;
}

bool convertOnce(ImageWorker worker, imaging::Bytes source) {
    try {
        return worker(std::move(source)).has_value();
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return false;
    }
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: concurrent-conversions NAME INPUT [RUNS]\n";
        return 2;
    }
    const ImageWorker worker = findImageWorker(argv[1]);
    std::ifstream file(argv[2], std::ios::binary);
    if (!worker || !file) {
        std::cerr << "concurrent-conversions: no worker " << argv[1] << " or no file " << argv[2] << "\n";
        return 2;
    }
    const imaging::Bytes source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;

    bool ok = convertOnce(worker, copyOf(source));  // warm-up
    std::vector<double> inTurn, together;
    for (int run = 0; run < runs; ++run) {
        imaging::Bytes a = copyOf(source), b = copyOf(source);
        Clock::time_point start = Clock::now();
        ok &= convertOnce(worker, std::move(a));
        ok &= convertOnce(worker, std::move(b));
        inTurn.push_back(seconds(start));

        a = copyOf(source), b = copyOf(source);
        start = Clock::now();
        bool first = false;
        std::thread other([&] { first = convertOnce(worker, std::move(a)); });
        ok &= convertOnce(worker, std::move(b));
        other.join();
        ok &= first;
        together.push_back(seconds(start));
    }
    const double a = median(inTurn), b = median(together);
    std::printf("%s: one after the other %.3f s, together %.3f s, together / in turn %.3f (median of %d)\n",
                argv[1], a, b, b / a, runs);
    return ok ? 0 : 1;
}
