// morph-pdf-row ROW INPUT FOLDER: converts INPUT through one PDF row end to end, as the program does
// (the PDF rendering plug-in with its helper process, the row's controller and page workers), with
// the page files written into FOLDER. ROW is the target word: PNG, JPG, GIF, TIFF or BMP.
// With --zip the pages are then saved as the row's archive into FOLDER as well.
//
// Prints one line: "pages N of M", then "error: TEXT" when the row reported one, then the seconds
// the conversion took once the helper was running (as it is after a pick in the program) and the peak
// resident memory in KiB of this process and of the helper.
// Exit 0 when the row ended without a message, 3 when it showed one, 2 for a usage error.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>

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

long maxRssKiB(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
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

    int pageCount = -1;
    {
        MessengerAppHost host;
        vellum::client::setAppHost(&host);
        FakeRegistrar registrar(host);
        // MORPH_PDF_HELPER names another helper program (a copy, for a long run beside rebuilds).
        PdfHelperOptions options = defaultPdfHelperOptions();
        options.program = qEnvironmentVariable("MORPH_PDF_HELPER", options.program);
        registerPdfRenderingPlugin(&registrar, std::move(options));

        controller->pdfPath = QString::fromLocal8Bit(argv[2]);
        if (controller->row().pickTestIsFlag) controller->isPdfPicked = true;
        // Read first, as the pick's first-page image does in the program: the helper is running by
        // the time Convert is tapped, so "seconds" is the wait the user sees.
        pageCount = QCoro::waitFor(pageCountOf(controller->pdfPath.peek()));
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(controller->convertPdf());
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (zip) QCoro::waitFor(controller->saveZip());
        std::printf("pages %lld of %d\nseconds %.3f\n",
                    static_cast<long long>(controller->pages.peek().size()), pageCount, seconds);
        vellum::client::setAppHost(nullptr);
    }
    // The registrar is gone, and with the plug-in its helper, which has been waited for.
    std::printf("rss_kib %ld\nhelper_rss_kib %ld\n", maxRssKiB(RUSAGE_SELF), maxRssKiB(RUSAGE_CHILDREN));
    return tool.errors ? 3 : 0;
}
