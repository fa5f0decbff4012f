// image-page-bench ROW FILE: shows the row's page ("PNG To JPG", ...) in a window, picks FILE through
// a dialog that answers at once, converts, downloads into a temporary Downloads folder, and prints the
// longest stall of the UI thread in each phase and the time from the "Convert" tap to the "Download"
// label. A stall is measured as the longest gap between the ticks of a 1 ms timer of the UI thread.
#include <algorithm>
#include <cstdio>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "frame/page.h"
#include "image_converters/image_converter_page.h"
#include "services/open_file_dialog.h"
#include "state/navigator.h"
#include "ui/assets.h"
#include "ui_timing/ui_timing.h"

using namespace morphello;
using bench::StallMeter;
using bench::waitFor;

namespace {

// Picks without a person: pick ignores the options and at once yields the one file given, with its
// name and size from QFileInfo.
class InstantDialog : public services::OpenFileDialog {
public:
    explicit InstantDialog(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<std::vector<services::DialogFile>>> pick(
        services::DialogOptions) const override {
        const QFileInfo info(m_path);
        co_return std::vector<services::DialogFile>{{m_path, info.fileName(), info.size()}};
    }

private:
    QString m_path;
};

// Finds the first visible button whose accessible name begins with prefix, or null; the waits
// below use null to tell that a label has not appeared yet.
QAbstractButton* buttonNamed(QWidget* root, const QString& prefix) {
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->accessibleName().startsWith(prefix)) return button;
    return nullptr;
}

// Exact match of ROW against the row titles; null makes main exit with 2.
const ImageConverterRow* rowTitled(const QString& title) {
    for (const ImageConverterRow& row : imageConverterRows())
        if (row.title == title) return &row;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication is built first, so Qt's own options are taken out of argv before the count is
    // checked.
    if (argc != 3) {
        std::fprintf(stderr, "usage: image-page-bench ROW FILE\n");
        return 2;
    }
    const ImageConverterRow* row = rowTitled(QString::fromLocal8Bit(argv[1]));
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (!row || !QFileInfo::exists(file)) {
        std::fprintf(stderr, "no such row or file\n");
        return 2;
    }
    // The folder is removed when main returns, and the save wait below counts the files in it.
    QTemporaryDir downloads;
    qputenv("XDG_DOWNLOAD_DIR", downloads.path().toLocal8Bit());
    ui::setAssetsRoot(QStringLiteral(MORPH_SOURCE_DIR));
    // Set before the page is built, so its Select button reaches InstantDialog.
    services::OpenFileDialog::setInstance(std::make_unique<InstantDialog>(file));
    state::Navigator::setAnimationsEnabled(false);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* navigator = new state::Navigator;
    layout->addWidget(navigator);
    const std::shared_ptr<Page> page = makeImageConverterPage(row->id);
    // The lambda holds the shared page, so the page lives as long as the route's builder.
    navigator->push([page] { return page->build(); });
    window.resize(1280, 720);
    window.show();
    // A condition that never holds just runs the event loop for 300 ms, so the window lays out and
    // paints before anything is timed.
    waitFor([] { return false; }, 300);
    QWidget* screen = navigator->currentRoute()->content();

    // The meter starts here, so the first take() covers the tap on Select and the whole pick
    // phase.
    StallMeter meter;
    QElapsedTimer clock;

    clock.start();
    buttonNamed(screen, row->selectLabel)->click();
    ImageConverterController* controller = nullptr;
    // The controller comes from the page object when it is an ImageConverterPage, else from the
    // built screen.
    if (auto* plain = dynamic_cast<ImageConverterPage*>(page.get()))
        controller = plain->controller();
    else
        controller = static_cast<ImageConverterPageState*>(screen)->controller();
    // The details are in once the type is written; the preview decodes on its own meanwhile, so the
    // pick phase also runs on for a while after that.
    const bool picked = waitFor([&] { return !controller->fileType.peek().isEmpty(); });
    // Fixed 1.5 s so that the preview's decoding falls into the pick phase; pickMs includes it.
    waitFor([] { return false; }, 1500);
    const qint64 pickMs = clock.elapsed();
    const auto pickStall = meter.take();

    clock.restart();
    buttonNamed(screen, QStringLiteral("Convert to "))->click();
    // The waits use waitFor's default of 120 s, after which the phase is reported as TIMED OUT.
    const bool converted =
        waitFor([&] { return buttonNamed(screen, QStringLiteral("Download ")) != nullptr; });
    const qint64 convertMs = clock.elapsed();
    const auto convertStall = meter.take();

    clock.restart();
    buttonNamed(screen, QStringLiteral("Download "))->click();
    // Saved only when a file is in the folder and the Convert button is visible again.
    const bool saved = waitFor([&] {
        return !QDir(downloads.path()).entryList(QDir::Files).isEmpty() &&
               buttonNamed(screen, QStringLiteral("Convert to "));
    });
    const qint64 saveMs = clock.elapsed();
    const auto saveStall = meter.take();

    std::printf("%s on %s (%lld bytes)\n", argv[1], argv[2], static_cast<long long>(QFileInfo(file).size()));
    // Prints the longest gap's wall and CPU time, then the most CPU time in any one gap.
    const auto report = [](const char* phase, const std::pair<StallMeter::Stall, qint64>& stall) {
        std::printf(
            "    %s: longest UI stall %lld ms (UI thread busy %lld ms of it); most UI-thread work "
            "between two ticks %lld ms\n",
            phase, static_cast<long long>(stall.first.wallMs), static_cast<long long>(stall.first.cpuMs),
            static_cast<long long>(stall.second));
    };
    std::printf("  pick and preview: %s in %lld ms\n", picked ? "done" : "TIMED OUT",
                static_cast<long long>(pickMs));
    report("pick", pickStall);
    std::printf("  Convert tap to Download label: %lld ms%s\n", static_cast<long long>(convertMs),
                converted ? "" : " (TIMED OUT)");
    report("convert", convertStall);
    std::printf("  Download (1 s wait included): %lld ms%s\n", static_cast<long long>(saveMs),
                saved ? "" : " (TIMED OUT)");
    report("download", saveStall);
    std::printf("  longest UI stall overall: %lld ms\n",
                static_cast<long long>(
                    std::max({pickStall.first.wallMs, convertStall.first.wallMs, saveStall.first.wallMs})));
    // Exits 1 when any phase timed out, after every phase has been printed.
    return picked && converted && saved ? 0 : 1;
}
