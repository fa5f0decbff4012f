/*
 * Runs the worker executable named by MORPH_WORKER as a child process through the shell and checks
 * three things about each run: its exit code, whether it wrote the output file, and whether it
 * printed anything on standard error. SetUp writes one 8 by 6 three-channel picture as both PNG
 * and JPEG into a folder for this process, and TearDown deletes that folder. run sends standard
 * error to a file in the same folder and reads it back after the child ends. The case table pairs
 * each worker name and input file with the result the worker should give.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "imaging/codecs.h"
#include "imaging/image.h"

namespace fs = std::filesystem;
using imaging::Bytes;

namespace {

struct Outcome {
    int exitCode;
    std::string errors;
};

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class MorphWorker : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test runs happening at the same time from sharing a
        // folder.
        m_dir = fs::temp_directory_path() / ("morph_worker_test_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        imaging::Image picture = imaging::makeImage(8, 6, 3);
        // The 144 bytes (8 × 6 × 3) get i*5 cut to uint8. For example, i = 52 gives 260, which
        // wraps to 4, so the picture is a repeating ramp rather than flat.
        for (size_t i = 0; i < picture.frames[0].data.size(); ++i) picture.frames[0].data[i] = uint8_t(i * 5);
        writeFile(m_dir / "picture.png", imaging::encodePng(picture));
        writeFile(m_dir / "picture.jpg", imaging::encodeJpeg(picture));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Outcome run(const std::string& arguments) {
        const fs::path errors = m_dir / "stderr";
        // The command is built as "worker arguments 2>file" with no quoting, so the paths it uses
        // must not contain spaces.
        const std::string command = std::string(MORPH_WORKER) + " " + arguments + " 2>" + errors.string();
        const int status = std::system(command.c_str());
        std::ifstream in(errors);
        // A child that did not exit normally, for example one killed by a signal, gives -1, which
        // no case expects.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                std::string(std::istreambuf_iterator<char>(in), {})};
    }
    std::string path(const char* name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

TEST_F(MorphWorker, ExitCodeTellsWhatTheWorkerDid) {
    struct Case {
        const char* worker;
        const char* input;
        int exitCode;
        bool written;
        bool errorText;
    };
    const Case cases[] = {
        {"convertPngToJpg", "picture.png", 0, true, false},
        {"convertJpgToPng", "picture.jpg", 0, true, false},
        {"convertPageToGif", "picture.png", 0, true, false},
        {"convertPageToTiff", "picture.jpg", 0, true, false},
        {"convertPngToBmp", "picture.jpg", 3, false, false},  // the PNG decoder gives nothing
        {"convertJpgToGif", "picture.png", 4, false, true},   // the JPEG decoder raises
        {"convertPngToWebp", "picture.png", 2, false, true},  // no such worker
        {"convertPngToJpg", "missing.png", 1, false, true},
    };
    for (const Case& c : cases) {
        const std::string output = path("out");
        // The output is removed before each case, so exists() reflects only this run.
        fs::remove(output);
        const Outcome result = run(std::string(c.worker) + " " + path(c.input) + " " + output);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.worker << " " << c.input;
        EXPECT_EQ(fs::exists(output), c.written) << c.worker << " " << c.input;
        EXPECT_EQ(!result.errors.empty(), c.errorText) << c.worker << " " << c.input << ": " << result.errors;
        if (c.written) {
            // Written output only has to be a format detectFormat recognises. It is not checked
            // against the format the worker's name suggests.
            EXPECT_TRUE(imaging::detectFormat(readFile(output))) << c.worker;
        }
    }
}

TEST_F(MorphWorker, WrongArgumentCountIsAUsageError) {
    // No arguments and too few arguments both give 2, the same code as an unknown worker name.
    EXPECT_EQ(run("").exitCode, 2);
    EXPECT_EQ(run("convertPngToJpg " + path("picture.png")).exitCode, 2);
}

}  // namespace
