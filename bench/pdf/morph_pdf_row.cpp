// morph-pdf-row ROW INPUT FOLDER: converts INPUT through one PDF row end to end, as the program does
// (the PDF rendering plug-in with its helper processes, the row's controller and page workers), with
// the page files written into FOLDER. ROW is the target word: PNG, JPG, GIF, TIFF or BMP.
// With --zip the pages are then saved as the row's archive into FOLDER as well.
//
// Before the conversion it does what the program does before Convert can be tapped: the helpers are
// started as the converter page opens, the pick makes the first page's image, and the user looks at
// it for a moment. "seconds" is then the wait that the user sees after tapping Convert.
//
// Prints "pages N of M", then "error: TEXT" (on standard error) when the row reported one, then
// "seconds S", and the memory: "rss_kib" and "helper_rss_kib", the peaks of this process and of its
// largest helper; "total_rss_kib", the largest sum of the resident memory of this process and all
// its helpers at one moment (sampled every 10 ms), in which the pages of the libraries they share
// are counted once in each; "together_kib" the same with the helpers' file pages (their program
// and its libraries) counted once, which is the memory they take together.
// Exit 0 when the row ended without a message, 3 when it showed one, 2 for a usage error.
// MORPH_PDF_HELPER names another helper program (a copy, for a long run beside rebuilds);
// MORPH_PDF_HELPERS another number of helpers.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include "engine/module/bindings.h"
#include "fake_registrar.h"
#include "messenger_app_host.h"
#include "pdf_converters/pdf_converter_controller.h"
#include "pdf_converters/pdf_job_services.h"
#include "plugins/pdf_rendering/pdf_rendering_helper.h"
#include "plugins/pdf_rendering/pdf_rendering_plugin.h"

namespace {

// The real services, but the folders are the one given and messages go to standard error.
class ToolServices : public PdfJobServices {
public:
    explicit ToolServices(QString folder) : m_folder(std::move(folder)) {}
    std::optional<QString> folder(services::KnownFolder) const override { return m_folder; }
    void showError(QString message) const override {
        std::fprintf(stderr, "error: %s\n", message.toLocal8Bit().constData());
        ++errors;
    }
    void console(QString) const override {}
    mutable int errors = 0;

private:
    QString m_folder;
};

std::unique_ptr<PdfConverterController> controllerFor(const char* row) {
    if (!std::strcmp(row, "PNG")) return std::make_unique<PdfToPngController>();
    if (!std::strcmp(row, "JPG")) return std::make_unique<PdfToJpgController>();
    if (!std::strcmp(row, "GIF")) return std::make_unique<PdfToGifController>();
    if (!std::strcmp(row, "TIFF")) return std::make_unique<PdfToTiffController>();
    if (!std::strcmp(row, "BMP")) return std::make_unique<PdfToBmpController>();
    return nullptr;
}

// The document's page count, or -1 when it does not open. (An error must not leave the coroutine:
// QCoro::waitFor does not return from a task that throws.)
QCoro::Task<int> pageCountOf(QString path) {
    services::PdfRasterizer& rasterizer = services::PdfRasterizer::instance();
    try {
        const services::PdfDocument document = co_await rasterizer.openPdf(path);
        co_await rasterizer.closePdf(document);
        co_return document.pageCount;
    } catch (const std::exception&) {
        co_return -1;
    }
}

// What the program does between the page's opening and the tap on Convert.
QCoro::Task<int> pick(PdfConverterController& controller) {
    services::PdfRasterizer::instance().startHelpers();
    co_await controller.makePdfPreview(controller.pdfPath.peek());
    const int pageCount = co_await pageCountOf(controller.pdfPath.peek());
    QTimer look;
    look.start(500);
    co_await look;
    co_return pageCount;
}

long maxRssKiB(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// From the counters of /proc/PID/status, which cost nothing to read (the page-by-page figures of
// smaps take more time than the conversion, for processes of this size).
struct Memory {
    long residentKiB = 0;
    long ownKiB = 0;    // anonymous and shared memory: the process's own
    long filesKiB = 0;  // pages of mapped files: mostly the libraries' code, shared with the others
};

Memory memoryOf(const std::string& pid) {
    Memory memory;
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);) {
        long kib = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kib) == 1) memory.residentKiB = kib;
        if (std::sscanf(line.c_str(), "RssAnon: %ld kB", &kib) == 1) memory.ownKiB += kib;
        if (std::sscanf(line.c_str(), "RssShmem: %ld kB", &kib) == 1) memory.ownKiB += kib;
        if (std::sscanf(line.c_str(), "RssFile: %ld kB", &kib) == 1) memory.filesKiB = kib;
    }
    return memory;
}

// This process and its children (the helpers): the resident sizes summed, and the memory they take
// together, in which the helpers' file pages are counted once, as they are those of one program.
std::pair<long, long> totalMemory() {
    const Memory self = memoryOf("self");
    long resident = self.residentKiB, together = self.ownKiB + self.filesKiB, helperFiles = 0;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream children(("/proc/self/task/" + task + "/children").toStdString());
        for (std::string child; children >> child;) {
            const Memory helper = memoryOf(child);
            resident += helper.residentKiB;
            together += helper.ownKiB;
            helperFiles = std::max(helperFiles, helper.filesKiB);
        }
    }
    return {resident, together + helperFiles};
}

}  // namespace

int main(int argc, char** argv) {
    const bool zip = argc == 5 && !std::strcmp(argv[4], "--zip");
    if (argc != 4 && !zip) {
        std::fprintf(stderr, "usage: morph-pdf-row PNG|JPG|GIF|TIFF|BMP INPUT FOLDER [--zip]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto controller = controllerFor(argv[1]);
    if (!controller) return 2;
    auto services = std::make_unique<ToolServices>(QString::fromLocal8Bit(argv[3]));
    const ToolServices& tool = *services;
    PdfJobServices::setInstance(std::move(services));

    std::atomic<bool> sampling = true;
    std::atomic<long> residentPeak = 0, togetherPeak = 0;
    std::thread sampler([&] {
        while (sampling) {
            const auto [resident, together] = totalMemory();
            residentPeak = std::max(residentPeak.load(), resident);
            togetherPeak = std::max(togetherPeak.load(), together);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    int pageCount = -1;
    {
        MessengerAppHost host;
        vellum::client::setAppHost(&host);
        FakeRegistrar registrar(host);
        PdfHelperOptions options = defaultPdfHelperOptions();
        options.program = qEnvironmentVariable("MORPH_PDF_HELPER", options.program);
        options.helpers = size_t(qEnvironmentVariableIntValue("MORPH_PDF_HELPERS"));
        registerPdfRenderingPlugin(&registrar, std::move(options));

        controller->pdfPath = QString::fromLocal8Bit(argv[2]);
        if (controller->row().pickTestIsFlag) controller->isPdfPicked = true;
        pageCount = QCoro::waitFor(pick(*controller));
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(controller->convertPdf());
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (zip) QCoro::waitFor(controller->saveZip());
        std::printf("pages %lld of %d\nseconds %.3f\n",
                    static_cast<long long>(controller->pages.peek().size()), pageCount, seconds);
        vellum::client::setAppHost(nullptr);
    }
    // The registrar is gone, and with the plug-in its helpers, which have been waited for.
    sampling = false;
    sampler.join();
    std::printf("rss_kib %ld\nhelper_rss_kib %ld\ntotal_rss_kib %ld\ntogether_kib %ld\n",
                maxRssKiB(RUSAGE_SELF), maxRssKiB(RUSAGE_CHILDREN), residentPeak.load(), togetherPeak.load());
    return tool.errors ? 3 : 0;
}
