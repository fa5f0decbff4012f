// pdf-views-bench [PAGES]: the results of a "PDF To JPG" conversion of PAGES letter pages (300 unless
// given) on the real page in a 1280 x 720 window: the grid scrolled from its first cell to its last
// and back, then the gallery opened from the first cell and paged to the last page. The page files
// are JPEGs of 1224 x 1584 (a letter page at the row's scale) in a temporary folder. Prints, for each
// phase, the longest stall of the UI thread (the longest gap between the ticks of a 1 ms timer) and
// the process's peak resident memory so far. A phase stops early when the process passes 1.5 GB, so
// that a view that keeps what it decoded cannot exhaust a shared machine.
#include <cstdio>
#include <random>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "imaging/codecs.h"
#include "imaging/transform.h"
#include "pdf_converters/page_views.h"
#include "pdf_converters/pdf_converter_controller.h"
#include "pdf_converters/pdf_converter_page.h"
#include "state/navigator.h"
#include "ui/assets.h"
#include "ui/gallery_view.h"
#include "ui/grid_view.h"
#include "ui_timing/ui_timing.h"

using bench::StallMeter;
using bench::waitFor;

namespace {

constexpr qint64 kMemoryStopKb = 1536 * 1024;
constexpr int kScrollStep = 240;  // pixels a frame: a quick turn of the wheel
constexpr int kFrameMs = 16;

// VmRSS or VmHWM of this process, in KiB.
qint64 statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A page as a renderer draws one: white, with lines of dark words.
imaging::Bytes pageJpeg() {
    imaging::Image page = imaging::makeImage(1224, 1584, 3);
    imaging::fill(page, {255, 255, 255});
    std::mt19937 random(7);
    uint8_t* pixels = page.frames[0].data.data();
    for (uint32_t line = 150; line + 24 < 1434; line += 36) {
        for (uint32_t x = 120; x < 1100;) {
            const uint32_t word = 30 + random() % 90;
            const auto ink = uint8_t(random() % 90);
            for (uint32_t y = line; y < line + 20; ++y)
                for (uint32_t i = x; i < std::min<uint32_t>(x + word, 1104); ++i)
                    for (int c = 0; c < 3; ++c) pixels[(size_t(y) * 1224 + i) * 3 + c] = ink;
            x += word + 14;
        }
    }
    return imaging::encodeJpeg(page, {.quality = 100});
}

struct Phase {
    explicit Phase(const char* phaseName) : name(phaseName) {}
    const char* name;
    bool finished = true;
    StallMeter::Stall longest;
    qint64 busiest = 0;
    qint64 peakKb = 0;
    int cellsAtEnd = -1;
};

void report(const Phase& phase) {
    std::printf(
        "  %-34s longest UI stall %4lld ms (UI thread busy %lld ms of it), most UI-thread work between "
        "two ticks %lld ms; peak resident %lld MB%s",
        phase.name, static_cast<long long>(phase.longest.wallMs), static_cast<long long>(phase.longest.cpuMs),
        static_cast<long long>(phase.busiest), static_cast<long long>(phase.peakKb / 1024),
        phase.finished ? "" : " (STOPPED: over 1.5 GB)");
    if (phase.cellsAtEnd >= 0) std::printf("; %d cells alive at the end", phase.cellsAtEnd);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    if (count < 1) {
        std::fprintf(stderr, "usage: pdf-views-bench [PAGES]\n");
        return 2;
    }
    ui::setAssetsRoot(QStringLiteral(MORPH_SOURCE_DIR));
    state::Navigator::setAnimationsEnabled(false);
    QTemporaryDir folder;
    const imaging::Bytes jpeg = pageJpeg();
    PdfToJpgController controller;
    QList<QString> files;
    for (int n = 1; n <= count; ++n) {
        QFile file(folder.filePath(QStringLiteral("page_%1.jpg").arg(n)));
        if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(jpeg.data()),
                                                           qint64(jpeg.size())) != qint64(jpeg.size()))
            return 1;
        files.append(file.fileName());
    }

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new state::Navigator;
    layout->addWidget(navigator);
    navigator->push([&controller] { return new PdfConverterPageState(&controller); });
    window.resize(1280, 720);
    window.show();
    controller.pages.assign(files);
    waitFor([] { return false; }, 500);
    const qint64 startKb = statusKb("VmRSS:");
    auto* grid = window.findChild<ui::GridView*>(QStringLiteral("resultsGrid"));
    if (!grid) {
        std::fprintf(stderr, "no results grid\n");
        return 1;
    }
    QScrollBar* bar = grid->verticalScrollBar();

    std::printf("%d pages of %zu bytes (JPEG 1224 x 1584); resident before the grid scrolled: %lld MB\n",
                count, jpeg.size(), static_cast<long long>(startKb / 1024));
    std::fflush(stdout);
    StallMeter meter;
    Phase scroll{"grid, first cell to last and back:"};
    for (const int direction : {1, -1}) {
        while (scroll.finished && (direction > 0 ? bar->value() < bar->maximum() : bar->value() > 0)) {
            bar->setValue(bar->value() + direction * kScrollStep);
            waitFor([] { return false; }, kFrameMs);
            scroll.finished = statusKb("VmRSS:") < kMemoryStopKb;
        }
    }
    waitFor([] { return false; }, 300);
    std::tie(scroll.longest, scroll.busiest) = meter.take();
    scroll.peakKb = statusKb("VmHWM:");
    scroll.cellsAtEnd = int(window.findChildren<PageCell*>().size());
    report(scroll);

    Phase gallery{"gallery, page 1 to the last:"};
    if (auto* first = window.findChild<PageCell*>(QStringLiteral("pageCell0"))) first->click();
    ui::GalleryView* view = nullptr;
    waitFor([&] { return (view = window.findChild<ui::GalleryView*>()) != nullptr; }, 5000);
    if (!view) {
        std::fprintf(stderr, "no gallery\n");
        return 1;
    }
    meter.take();
    for (int index = 1; index < count && gallery.finished; ++index) {
        view->goToPage(index, false);
        waitFor([] { return false; }, kFrameMs);
        waitFor([&] { return view->isLoaded(index); }, 5000);
        gallery.finished = statusKb("VmRSS:") < kMemoryStopKb;
    }
    std::tie(gallery.longest, gallery.busiest) = meter.take();
    gallery.peakKb = statusKb("VmHWM:");

    report(gallery);
    return scroll.finished && gallery.finished ? 0 : 1;
}
