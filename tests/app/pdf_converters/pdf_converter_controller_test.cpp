/*
 * Drives each PDF converter controller (PNG, JPG, GIF, TIFF and BMP) through picking, converting,
 * saving and resetting, with a FakePdfServices installed as the global PdfJobServices for each
 * test. The services hold the documents the rasterizer serves, the queued dialog answers, the
 * clock, the temporary and Downloads folders, and the recorded errors and console lines. Most
 * tests are parameterised over kRows so one body runs once per row and looks up per-row
 * expectations by the row's name. Results are checked through the rasterizer's call log, the
 * reactive fields read with peek, the files left in the temporary folder, and archives inspected
 * by outside tools through run().
 */
#include "pdf_converters/pdf_converter_controller.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "fake_pdf_services.h"
#include "pdf_converters/pdf_progress_text.h"
#include "state/reactive.h"
#include "test_files.h"
#include "workers/pool.h"

namespace {

// A US Letter page in points; at scale 1.5 it renders as 918 x 1188 and at scale 3 as 1836 x 2376.
const QSizeF kLetter(612, 792);

// Builds a FakeDocument from page sizes in points. renderNothing holds 1-based page numbers whose
// render yields no image: the gap test passes {2} and expects page_2 to be missing. damaged makes
// every open of the document fail.
FakeDocument pagesOf(std::vector<QSizeF> pages, std::set<int> renderNothing = {}, bool damaged = false) {
    return FakeDocument{std::move(pages), std::move(renderNothing), damaged};
}

// One parameter of the row suites: a name that suffixes the test names and keys the per-row
// expectation maps, and a factory so each test gets a fresh controller.
struct Row {
    const char* name;
    std::function<std::unique_ptr<PdfConverterController>()> make;
};
// Lets googletest print a parameter by its name in failure messages.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// The order matters: LoggedSaveZip instantiates only kRows[0] and kRows[1], which must stay the
// PNG and JPG rows.
const Row kRows[] = {
    {"Png", [] { return std::make_unique<PdfToPngController>(); }},
    {"Jpg", [] { return std::make_unique<PdfToJpgController>(); }},
    {"Gif", [] { return std::make_unique<PdfToGifController>(); }},
    {"Tiff", [] { return std::make_unique<PdfToTiffController>(); }},
    {"Bmp", [] { return std::make_unique<PdfToBmpController>(); }},
};

// Runs a shell command and returns its stdout and stderr together; a nonzero exit status appends
// "[failed]", so an expectation on exact output also fails when the tool fails.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    if (pclose(pipe) != 0) out += "[failed]";
    return out;
}

// Records the value of `progress` and the number of listed pages at each change of `progress`.
class ProgressWatcher : public state::detail::Subscriber {
public:
    // Reading progress inside a TrackingScope subscribes this watcher to it. From then on each
    // change of progress calls sourceChanged; a change to pages alone records nothing.
    explicit ProgressWatcher(const PdfConverterController& controller) : m_controller(controller) {
        state::detail::TrackingScope scope(this);
        controller.progress();
    }
    // One pair per change of progress: the new value and how many pages were listed at that
    // moment.
    std::vector<std::pair<double, qsizetype>> changes;

private:
    // Reads with peek so that recording does not add more subscriptions.
    void sourceChanged() override {
        changes.emplace_back(m_controller.progress.peek(), m_controller.pages.peek().size());
    }
    const PdfConverterController& m_controller;
};

class PdfControllerTest : public testing::Test {
protected:
    // Installs a fresh FakePdfServices as the global instance and keeps a raw pointer to it; the
    // instance owns it, and TearDown clears it so no state carries over to the next test.
    void SetUp() override {
        auto owned = std::make_unique<FakePdfServices>();
        services = owned.get();
        PdfJobServices::setInstance(std::move(owned));
    }
    void TearDown() override { PdfJobServices::setInstance(nullptr); }

    // The rasterizer whose calls, documents and hooks the tests read and set.
    RecordingRasterizer& rasterizer() { return services->recorder(); }

    // Registers the document under the services' root; the rasterizer serves it when asked to open
    // that path, and the returned path is what a dialog answer must give.
    QString addDocument(const char* name, FakeDocument document) {
        const QString path = services->root.filePath(name);
        rasterizer().documents[path] = std::move(document);
        return path;
    }

    // Picks `path` through the dialog and converts it.
    void pickAndConvert(PdfConverterController& controller, const QString& path) {
        // The dialog in pickPdf takes this queued answer. pickPdf renders its first-page preview
        // before convertPdf starts, so the preview's calls come first in the log.
        services->pickAnswers.push_back(path);
        QCoro::waitFor(controller.pickPdf());
        QCoro::waitFor(controller.convertPdf());
    }

    // The files of the temporary folder, hidden ones included, once the removals handed to workers
    // have run.
    QStringList temporaryFiles() {
        // Waits for the removals that were posted to workers, so files that are already dropped no
        // longer appear in the listing.
        workers::finishPosted();
        // Hidden and system files are listed too, so no leftover escapes the comparison. The names
        // are sorted to match the order of shownFiles.
        return QDir(services->temporary).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The names of `pages` and of the preview, as they should be in the temporary folder.
    static QStringList shownFiles(const PdfConverterController& controller) {
        // File names only, since temporaryFiles also lists bare names.
        QStringList names;
        for (const QString& page : controller.pages.peek()) names << QFileInfo(page).fileName();
        // The preview is counted as well, because it also lives in the temporary folder.
        if (controller.previewFile.peek()) names << QFileInfo(*controller.previewFile.peek()).fileName();
        names.sort();
        return names;
    }

    QStringList pageNames(const PdfConverterController& controller) {
        QStringList names;
        for (const QString& page : controller.pages.peek()) names << QFileInfo(page).fileName();
        return names;
    }

    // Owned by PdfJobServices; valid only between SetUp and TearDown.
    FakePdfServices* services = nullptr;
};

// Each TEST_P of EveryRow runs once per entry of kRows, with a name ending in the row's name, such
// as PdfRows/EveryRow.x/Png.
class EveryRow : public PdfControllerTest, public testing::WithParamInterface<Row> {};
INSTANTIATE_TEST_SUITE_P(PdfRows, EveryRow, testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

TEST_F(PdfControllerTest, callsTheRasteriserInOrderForEachDocument) {
    const QString path = addDocument("three.pdf", pagesOf({kLetter, kLetter, kLetter}));
    PdfToPngController controller;
    pickAndConvert(controller, path);
    // The PNG row's scale is 1.5: 612 x 1.5 = 918 and 792 x 1.5 = 1188, at quality 80. The preview
    // made at pick time uses scale 1 and quality 85.
    const QString render = "renderPage 918 x 1188 png 80";
    // The first five calls are the pick's preview of page 1. The conversion then opens the
    // document again, loads, renders and closes each page in order, and closes the document once
    // at the end.
    EXPECT_EQ(rasterizer().calls,
              QStringList({"openPdf " + path, "loadPage 1", "renderPage 612 x 792 png 85", "closePdfPage",
                           "closePdf", "openPdf " + path, "loadPage 1", render, "closePdfPage", "loadPage 2",
                           render, "closePdfPage", "loadPage 3", render, "closePdfPage", "closePdf"}));
    EXPECT_EQ(pageNames(controller), QStringList({"page_1.png", "page_2.png", "page_3.png"}));
    for (const QString& page : controller.pages.peek()) {
        EXPECT_EQ(QFileInfo(page).path(), services->temporary);
        EXPECT_GT(QFileInfo(page).size(), 0);
    }
    ASSERT_TRUE(controller.previewFile.peek());
    // The preview's name is built from the services' clock reading in microseconds.
    EXPECT_EQ(*controller.previewFile.peek(), services->temporary + "/pdf_preview_1700000000123456.png");
    EXPECT_TRUE(QFileInfo::exists(*controller.previewFile.peek()));
    EXPECT_FALSE(controller.isConverting.peek());
    EXPECT_TRUE(services->errors().isEmpty());
}

// The page's size in points times the row's scale, truncated; the first-page image is at scale 1.
TEST_P(EveryRow, rendersAtTheRowsScaleAndFormat) {
    // The second page is A4 in points, so that truncation of fractional sizes shows.
    const QString path = addDocument("sizes.pdf", pagesOf({kLetter, QSizeF(595.276, 841.89)}));
    auto controller = GetParam().make();
    pickAndConvert(*controller, path);
    // Worked values for the A4 page: PNG 595.276 x 1.5 = 892.9 gives 892 and 841.89 x 1.5 = 1262.8
    // gives 1262; JPG and BMP at 2 give 1190 and 1683; GIF at 1 gives 595 and 841; TIFF at 3 gives
    // 1785 and 2525. Only JPG renders jpeg; only PNG uses quality 80.
    const std::map<std::string, std::pair<QString, QString>> expected = {
        {"Png", {"918 x 1188 png 80", "892 x 1262 png 80"}},
        {"Jpg", {"1224 x 1584 jpeg 100", "1190 x 1683 jpeg 100"}},
        {"Gif", {"612 x 792 png 100", "595 x 841 png 100"}},
        {"Tiff", {"1836 x 2376 png 100", "1785 x 2525 png 100"}},
        {"Bmp", {"1224 x 1584 png 100", "1190 x 1683 png 100"}},
    };
    const auto& [letter, a4] = expected.at(GetParam().name);
    QStringList renders = rasterizer().calls.filter("renderPage");
    EXPECT_EQ(renders,
              QStringList({"renderPage 612 x 792 png 85", "renderPage " + letter, "renderPage " + a4}));
    // The row's extension includes its leading dot, as the other tests rely on with "page_1" +
    // extension.
    const QString extension = "." + QString(controller->row().extension).mid(1);
    EXPECT_EQ(pageNames(*controller), QStringList({"page_1" + extension, "page_2" + extension}));
    EXPECT_TRUE(services->errors().isEmpty()) << services->errors().join("; ").toStdString();
}

TEST_F(PdfControllerTest, progressGoesUpPageByPage) {
    const QString path = addDocument("four.pdf", pagesOf({kLetter, kLetter, kLetter, kLetter}));
    PdfToGifController controller;
    services->pickAnswers.push_back(path);
    QCoro::waitFor(controller.pickPdf());
    // Setting 0.5 first makes the conversion's reset to 0 a real change, which the watcher can
    // then record.
    controller.progress = 0.5;  // left from an earlier conversion
    ProgressWatcher watcher(controller);
    QCoro::waitFor(controller.convertPdf());
    // Four pages add 0.25 each. Each step already counts its page, so a page is listed before
    // progress moves.
    const std::vector<std::pair<double, qsizetype>> expected = {
        {0.0, 0}, {0.25, 1}, {0.5, 2}, {0.75, 3}, {1.0, 4}};
    EXPECT_EQ(watcher.changes, expected);
}

TEST(ProgressTexts, percentIsTruncatedInDoubleArithmetic) {
    // progressPercentText truncates progress x 100 in doubles. 0.29 x 100 is 28.999999999999996,
    // which gives "28%"; 0.57 and 0.58 give 56 and 57 the same way; 2/3 gives 66.67, which gives
    // 66.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0%"},         {1.0 / 3, "33%"},    {2.0 / 3, "66%"}, {29.0 / 100, "28%"},
        {57.0 / 100, "56%"}, {58.0 / 100, "57%"}, {1.0, "100%"},
    };
    for (const auto& [progress, text] : cases) EXPECT_EQ(progressPercentText(progress), text) << progress;
    // The page number is shown as given, 0 included.
    EXPECT_EQ(convertingPageText(0), "Converting page 0...");
    EXPECT_EQ(convertingPageText(2), "Converting page 2...");
}

TEST_P(EveryRow, aPageThatRendersToNothingIsSkippedQuietly) {
    const QString path = addDocument("gap.pdf", pagesOf({kLetter, kLetter, kLetter}, {2}));
    auto controller = GetParam().make();
    // The watcher is made before the pick. Progress is still 0 when the conversion resets it, so
    // no 0.0 entry is recorded.
    ProgressWatcher watcher(*controller);
    pickAndConvert(*controller, path);
    const QString extension = controller->row().extension;
    EXPECT_EQ(pageNames(*controller), QStringList({"page_1" + extension, "page_3" + extension}));
    EXPECT_FALSE(QFileInfo::exists(services->temporary + "/page_2" + extension));
    EXPECT_EQ(controller->progress.peek(), 1.0);
    // Page 2 advances the progress but lists nothing.
    const std::vector<std::pair<double, qsizetype>> expected = {{1.0 / 3, 1}, {2.0 / 3, 1}, {1.0, 2}};
    EXPECT_EQ(watcher.changes, expected);
    EXPECT_TRUE(services->errors().isEmpty());
}

TEST_F(PdfControllerTest, aDocumentWithoutPagesRendersNothing) {
    const QString path = addDocument("empty.pdf", pagesOf({}));
    PdfToPngController controller;
    pickAndConvert(controller, path);
    EXPECT_EQ(controller.previewFile.peek(), std::nullopt);
    // lastIndexOf skips the pick's own open and close. With no page, the conversion only opens and
    // closes the document, so progress stays 0.
    EXPECT_EQ(rasterizer().calls.mid(rasterizer().calls.lastIndexOf("openPdf " + path)),
              QStringList({"openPdf " + path, "closePdf"}));
    EXPECT_TRUE(controller.pages.peek().isEmpty());
    EXPECT_EQ(controller.progress.peek(), 0.0);
    EXPECT_FALSE(controller.isConverting.peek());
}

// Every row reports a failed conversion ("PDF To BMP" as its streaming twin does).
TEST_P(EveryRow, aDamagedPdfIsPickedWithoutPreviewAndFailsToConvert) {
    // Damaged documents fail to open both at the preview and at the conversion.
    const QString path = addDocument("damaged.pdf", pagesOf({kLetter}, {}, true));
    auto controller = GetParam().make();
    pickAndConvert(*controller, path);
    // The pick is kept even though the preview could not be made; the conversion then reports the
    // open failure together with the path.
    EXPECT_TRUE(controller->pickTest());
    EXPECT_EQ(controller->previewFile.peek(), std::nullopt);
    EXPECT_EQ(services->errors(),
              QStringList({"Failed to convert PDF: cannot open the PDF document " + path}));
    EXPECT_TRUE(controller->pages.peek().isEmpty());
    EXPECT_FALSE(controller->isConverting.peek());
}

TEST_F(PdfControllerTest, aPageOverThePixelBudgetIsRefusedWithItsNumber) {
    // A page of 5000 x 6000 points at scale 3 is 270 million pixels.
    const QString path = addDocument("poster.pdf", pagesOf({kLetter, QSizeF(5000, 6000), kLetter}));
    PdfToTiffController controller;
    pickAndConvert(controller, path);
    EXPECT_EQ(services->errors(), QStringList({"Failed to convert PDF: page 2 is too large to render (15000 "
                                               "x 18000 pixels; at most 80000000)"}));
    EXPECT_EQ(pageNames(controller), QStringList({"page_1.tiff"}));
    EXPECT_EQ(rasterizer().calls.filter("renderPage").size(), 2) << "the preview and page 1 only";
    EXPECT_EQ(rasterizer().calls.last(), "closePdf") << "the document is released";
    EXPECT_FALSE(controller.isConverting.peek());
}

TEST_F(PdfControllerTest, anA0PosterFitsTheBudgetAtTheLargestScale) {
    // An A0 page of 2384 x 3370 points at scale 3 is 7152 x 10110 = 72,306,720 pixels, just under
    // 80,000,000.
    const QString path = addDocument("a0.pdf", pagesOf({QSizeF(2384, 3370)}));
    PdfToTiffController controller;
    pickAndConvert(controller, path);
    EXPECT_TRUE(services->errors().isEmpty());
    EXPECT_EQ(rasterizer().calls.filter("renderPage").last(), "renderPage 7152 x 10110 png 100");
}

TEST_F(PdfControllerTest, pickingKeepsOrReplacesThePreview) {
    const QString first = addDocument("first.pdf", pagesOf({kLetter}));
    const QString damaged = addDocument("damaged.pdf", pagesOf({kLetter}, {}, true));
    PdfToPngController controller;
    // A nullopt answer stands for a cancelled dialog: the path and the preview stay as they were.
    // Picking the damaged file then replaces the path and clears the preview.
    services->pickAnswers = {first, std::nullopt};
    QCoro::waitFor(controller.pickPdf());
    const std::optional<QString> preview = controller.previewFile.peek();
    ASSERT_TRUE(preview);
    QCoro::waitFor(controller.pickPdf());  // cancelled
    EXPECT_EQ(controller.pdfPath.peek(), first);
    EXPECT_EQ(controller.previewFile.peek(), preview);
    services->pickAnswers.push_back(damaged);
    QCoro::waitFor(controller.pickPdf());
    EXPECT_EQ(controller.pdfPath.peek(), damaged);
    EXPECT_EQ(controller.previewFile.peek(), std::nullopt);
}

TEST_P(EveryRow, aDialogErrorIsReportedAndChangesNothing) {
    auto controller = GetParam().make();
    // With pickFails set, the dialog itself fails; one error is recorded and no pick is made.
    services->pickFails = true;
    QCoro::waitFor(controller->pickPdf());
    EXPECT_EQ(services->errors(), QStringList({"Failed to pick file: the dialog could not be shown"}));
    EXPECT_FALSE(controller->pickTest());
}

// Leaving the page during a conversion stops it before the next page file is written.
TEST_P(EveryRow, leavingThePageStopsTheConversionAtThePageBoundary) {
    const QString path = addDocument("long.pdf", pagesOf({kLetter, kLetter, kLetter, kLetter}));
    auto controller = GetParam().make();
    // onRender runs on each page render with its page number. The isConverting check keeps the
    // pick's preview render from triggering. Disposing when page 2 renders stops the job before
    // page 2's file is written. Page 1's file goes because nothing shows it, and progress stays at
    // 0.25, the value page 1 set.
    rasterizer().onRender = [&](int page) {
        if (page == 2 && controller->isConverting.peek()) controller->resetOnDispose();
    };
    pickAndConvert(*controller, path);
    const QString extension = controller->row().extension;
    EXPECT_TRUE(controller->pages.peek().isEmpty());
    EXPECT_FALSE(controller->isConverting.peek());
    EXPECT_FALSE(QFileInfo::exists(services->temporary + "/page_1" + extension)) << "nothing shows it";
    EXPECT_FALSE(QFileInfo::exists(services->temporary + "/page_2" + extension));
    EXPECT_EQ(rasterizer().calls.filter("renderPage").size(), 3) << "the preview, page 1 and page 2";
    EXPECT_EQ(rasterizer().calls.last(), "closePdf");
    EXPECT_EQ(controller->progress.peek(), 0.25) << "the stopped job no longer writes the fields";
}

// ----- saving -----

struct SaveCase {
    // Compared against "Gif" to decide whether Downloads must be made first.
    const char* row;
    QString archiveName;    // in Downloads
    int deflateOptionBits;  // 2: fast (level 1), 0: normal (level 6)
};

class SaveZip : public PdfControllerTest, public testing::WithParamInterface<Row> {
protected:
    // Converts three Letter pages and copies the page paths out, because a successful save clears
    // pages and removes the files.
    std::unique_ptr<PdfConverterController> converted(QStringList& pagePaths) {
        const QString path = addDocument("three.pdf", pagesOf({kLetter, kLetter, kLetter}));
        auto controller = GetParam().make();
        pickAndConvert(*controller, path);
        pagePaths = controller->pages.peek();
        return controller;
    }
    QStringList downloadsFiles() { return QDir(*services->downloads).entryList(QDir::Files | QDir::Hidden); }
};
INSTANTIATE_TEST_SUITE_P(PdfRows, SaveZip, testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

TEST_P(SaveZip, writesTheArchiveIntoDownloadsAndForgetsThePick) {
    QStringList pagePaths;
    auto controller = converted(pagePaths);
    // Each archive name is the row's prefix plus the clock reading in milliseconds plus ".zip";
    // the BMP prefix is lowercase. TIFF and BMP use normal deflate, the other rows fast.
    const std::map<std::string, SaveCase> cases = {
        {"Png", {"Png", "PNG_1700000000123.zip", 2}}, {"Jpg", {"Jpg", "JPG_1700000000123.zip", 2}},
        {"Gif", {"Gif", "GIF_1700000000123.zip", 2}}, {"Tiff", {"Tiff", "TIFF_1700000000123.zip", 0}},
        {"Bmp", {"Bmp", "bmp_1700000000123.zip", 0}},
    };
    const SaveCase& c = cases.at(GetParam().name);
    // Read before the save: once it is saved, nothing shows the page files and they go.
    std::string expected = "testzip None\n";
    // Rows with fast deflate store permission mode 644 in the archive and the others store 600, in
    // the form the describing script prints.
    const std::string mode = c.deflateOptionBits == 2 ? "0o100644" : "0o100600";
    for (const QString& page : pagePaths) {
        // One line per entry: name, mode, compression method 8 (deflate), flag bits and
        // uncompressed size. Sizes are read now, before the save removes the files.
        expected += QFileInfo(page).fileName().toStdString() + " " + mode + " 8 " +
                    std::to_string(c.deflateOptionBits) + " " + std::to_string(QFileInfo(page).size()) + "\n";
    }
    // "PDF To GIF" does not make a missing Downloads folder (see below); the other rows do.
    if (c.row == std::string("Gif")) QDir().mkpath(*services->downloads);
    // downloadZip resolves to whether the archive was written.
    const bool saved = QCoro::waitFor(controller->downloadZip());
    ASSERT_TRUE(saved) << services->errors().join("; ").toStdString();
    EXPECT_EQ(downloadsFiles(), QStringList({c.archiveName})) << "the Downloads folder is made when missing";
    const QString archive = *services->downloads + "/" + c.archiveName;
    // unzip -t checks every entry; the expectation looks for its all-clear message in the output.
    EXPECT_NE(run("unzip -tq '" + archive.toStdString() + "'").find("No errors detected"), std::string::npos);
    EXPECT_EQ(run("python3 '" DESCRIBE_ZIP "' '" + archive.toStdString() + "'"), expected);
    // The resets of a saved archive: the pick view in its first look.
    EXPECT_TRUE(controller->pages.peek().isEmpty());
    EXPECT_FALSE(controller->pickTest());
    EXPECT_EQ(controller->previewFile.peek(), std::nullopt);
    EXPECT_EQ(controller->progress.peek(), 0.0);
    EXPECT_FALSE(controller->isSaving.peek());
    EXPECT_TRUE(controller->isZipSaved.peek());
    EXPECT_TRUE(services->errors().isEmpty());
    // Rows that log the archive print exactly three console lines: the archive path, whether it
    // exists, and its size in bytes.
    if (controller->row().logsArchive) {
        EXPECT_EQ(services->consoleLines(),
                  QStringList({"ZIP : " + archive, "Exists : true",
                               "Size : " + QString::number(QFileInfo(archive).size())}));
    } else {
        EXPECT_TRUE(services->consoleLines().isEmpty());
    }
}

TEST_P(SaveZip, aSecondSaveInTheSameMillisecondTakesTheNextName) {
    QStringList pagePaths;
    auto controller = converted(pagePaths);
    QDir().mkpath(*services->downloads);
    // Both saves read the same clock reading, so the second archive gets " (1)". In the sorted
    // listing that name comes first, since a space sorts before a dot.
    QCoro::waitFor(controller->saveZip());
    QCoro::waitFor(controller->saveZip());
    const QString prefix = controller->row().zipPrefix;
    EXPECT_EQ(downloadsFiles(),
              QStringList({prefix + "1700000000123 (1).zip", prefix + "1700000000123.zip"}));
}

TEST_P(SaveZip, aMissingOrEmptyPageFileIsHandledAsTheRowSays) {
    QStringList pagePaths;
    auto controller = converted(pagePaths);
    ASSERT_EQ(pagePaths.size(), 3);
    QDir().mkpath(*services->downloads);
    // Page 2 is removed and page 3 is truncated to zero bytes, so that both edge cases happen in
    // one save.
    QFile::remove(pagePaths[1]);
    QFile(pagePaths[2]).resize(0);
    const bool saved = QCoro::waitFor(controller->downloadZip());
    const QString name = GetParam().name;
    // The GIF row fails the whole save and leaves no archive. The logging rows skip both the
    // missing and the empty file and log each of them. The other rows skip only the missing file
    // and store the empty one.
    if (name == "Gif") {
        EXPECT_FALSE(saved);
        EXPECT_EQ(services->errors(), QStringList({"Failed to create ZIP"}));
        EXPECT_EQ(controller->pages.peek(), pagePaths) << "a failed save keeps the results";
        EXPECT_TRUE(downloadsFiles().isEmpty()) << "nothing half written is left";
        return;
    }
    ASSERT_TRUE(saved) << services->errors().join("; ").toStdString();
    const QString archive =
        *services->downloads + "/" + QDir(*services->downloads).entryList(QDir::Files).first();
    const std::string listing = run("zipinfo -1 '" + archive.toStdString() + "'");
    const QString first = QFileInfo(pagePaths[0]).fileName(), last = QFileInfo(pagePaths[2]).fileName();
    if (controller->row().logsArchive) {
        EXPECT_EQ(listing, first.toStdString() + "\n");
        EXPECT_EQ(services->consoleLines().mid(0, 2),
                  QStringList({"Missing File : " + pagePaths[1], "Empty File : " + pagePaths[2]}));
    } else {
        EXPECT_EQ(listing, first.toStdString() + "\n" + last.toStdString() + "\n")
            << "the empty page is stored";
        EXPECT_TRUE(services->consoleLines().isEmpty());
    }
}

// The rows that write an archive in memory and log it ("PDF To PNG", "PDF To JPG"): with no page
// file left to pack, the archive of no entries is written and logged like any other, and the save
// counts as done.
class LoggedSaveZip : public SaveZip {};
// kRows[0] and kRows[1] are the PNG and JPG rows.
INSTANTIATE_TEST_SUITE_P(LoggingRows, LoggedSaveZip, testing::Values(kRows[0], kRows[1]),
                         [](const auto& info) { return info.param.name; });

TEST_P(LoggedSaveZip, anArchiveWithNoEntriesIsWrittenAndLoggedLikeAnyOther) {
    QStringList pagePaths;
    auto controller = converted(pagePaths);
    ASSERT_TRUE(controller->row().logsArchive);
    QDir().mkpath(*services->downloads);
    // With every page file gone, nothing is left to pack. An empty ZIP is only its 22-byte
    // end-of-central-directory record, and it is still written.
    for (const QString& page : pagePaths) QFile::remove(page);
    ASSERT_TRUE(QCoro::waitFor(controller->downloadZip())) << services->errors().join("; ").toStdString();
    EXPECT_TRUE(services->errors().isEmpty()) << "no \"ZIP file is corrupted\" for an archive of 22 bytes";
    const QStringList written = downloadsFiles();
    ASSERT_EQ(written.size(), 1);
    const QString archive = *services->downloads + "/" + written.first();
    EXPECT_EQ(QFileInfo(archive).size(), 22);
    EXPECT_EQ(run("python3 '" DESCRIBE_ZIP "' '" + archive.toStdString() + "'"), "testzip None\n");
    // The first three console lines are the Missing File lines, one per page.
    EXPECT_EQ(services->consoleLines().mid(3),
              QStringList({"ZIP : " + archive, "Exists : true", "Size : 22"}))
        << "after the three \"Missing File\" lines";
    EXPECT_TRUE(controller->pages.peek().isEmpty()) << "the results are forgotten as after any save";
}

TEST(PdfJobServicesClock, theFirstPageImageNameTellsMicroseconds) {
    // The standard services, not the fake: their clock must give more than milliseconds times 1000.
    PdfJobServices::setInstance(nullptr);
    const PdfJobServices& standard = PdfJobServices::instance();
    using namespace std::chrono;
    // A system-clock reading in microseconds, taken before any reading of the services.
    const int64_t before = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    bool finerThanMilliseconds = false;
    int64_t last = 0;
    // Takes up to 50 readings 137 microseconds apart and stops at the first one that is not a
    // multiple of 1000. A clock of millisecond precision scaled to microseconds would give
    // multiples of 1000 every time.
    for (int i = 0; i < 50 && !finerThanMilliseconds; ++i) {
        last = standard.nowMicroseconds();
        finerThanMilliseconds = last % 1000 != 0;
        std::this_thread::sleep_for(microseconds(137));
    }
    EXPECT_TRUE(finerThanMilliseconds) << "50 readings, each a whole millisecond";
    EXPECT_GE(last, before);
    // A reading under ten seconds past before shows microsecond units; a nanosecond reading would
    // be about a thousand times larger.
    EXPECT_LT(last - before, 10'000'000) << "the time since the epoch, in microseconds";
}

TEST_F(PdfControllerTest, gifDoesNotMakeAMissingDownloadsFolder) {
    const QString path = addDocument("one.pdf", pagesOf({kLetter}));
    PdfToGifController controller;
    pickAndConvert(controller, path);
    // Without the folder the GIF save fails, does not make the folder, and keeps its one page.
    EXPECT_FALSE(QCoro::waitFor(controller.downloadZip()));
    EXPECT_EQ(services->errors(), QStringList({"Failed to create ZIP"}));
    EXPECT_FALSE(QFileInfo::exists(*services->downloads));
    EXPECT_EQ(controller.pages.size(), 1);
}

TEST_P(SaveZip, withoutADownloadsFolderNothingIsSaved) {
    QStringList pagePaths;
    auto controller = converted(pagePaths);
    // No Downloads location at all. Each row reports its own message, and the results and the pick
    // are kept.
    services->downloads = std::nullopt;
    EXPECT_FALSE(QCoro::waitFor(controller->downloadZip()));
    const std::map<std::string, QString> messages = {{"Png", "Downloads folder not found"},
                                                     {"Jpg", "Downloads folder not found"},
                                                     {"Gif", "Storage access failed"},
                                                     {"Tiff", "Could not access storage directory"},
                                                     {"Bmp", "Could not access storage directory"}};
    EXPECT_EQ(services->errors(), QStringList({messages.at(GetParam().name)}));
    EXPECT_EQ(controller->pages.peek(), pagePaths);
    EXPECT_TRUE(controller->pickTest());
    EXPECT_FALSE(controller->isSaving.peek());
    EXPECT_FALSE(controller->isZipSaved.peek());
}

TEST_P(SaveZip, aFailedWriteIsReportedAndKeepsTheResults) {
    QStringList pagePaths;
    auto controller = converted(pagePaths);
    // Downloads is a file: the folder cannot be made and nothing can be written into it.
    QFile blocker(*services->downloads);
    // Creating an empty file at the Downloads path blocks both making the folder and writing into
    // it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(QCoro::waitFor(controller->downloadZip()));
    ASSERT_EQ(services->errors().size(), 1);
    const QString error = services->errors().first(), name = GetParam().name;
    if (name == "Gif") {
        EXPECT_EQ(error, "Failed to create ZIP");
    } else if (name == "Tiff" || name == "Bmp") {
        EXPECT_TRUE(error.startsWith("Failed to save file: ")) << error.toStdString();
    } else {
        // The PNG and JPG rows name the Downloads path in the error and also print the error as
        // their first console line.
        EXPECT_TRUE(error.contains(*services->downloads)) << error.toStdString();
        EXPECT_EQ(services->consoleLines().first(), error);
    }
    EXPECT_EQ(controller->pages.peek(), pagePaths);
    EXPECT_TRUE(controller->pickTest());
    EXPECT_FALSE(controller->isSaving.peek());
}

// ----- files of the temporary folder -----

// Page files and first-page images go once nothing shows them: the temporary folder holds exactly
// what the controller shows, whichever way its results end.
TEST_P(EveryRow, theTemporaryFolderHoldsOnlyWhatIsShown) {
    const QString three = addDocument("three.pdf", pagesOf({kLetter, kLetter, kLetter}));
    const QString other = addDocument("other.pdf", pagesOf({kLetter}));
    QDir().mkpath(*services->downloads);
    // One way for the results to end: a label for failure messages and the action that ends them.
    struct Way {
        const char* label;
        std::function<void(PdfConverterController&)> end;
    };
    const Way ways[] = {
        {"saved", [](PdfConverterController& c) { ASSERT_TRUE(QCoro::waitFor(c.downloadZip())); }},
        {"back", [](PdfConverterController& c) { c.resetOnBack(); }},
        {"page left", [](PdfConverterController& c) { c.resetOnDispose(); }},
        {"another pick",
         [&](PdfConverterController& c) {
             // Plus 1 gives the second pick of this round a preview name of its own.
             services->now += 1;
             services->pickAnswers.push_back(other);
             QCoro::waitFor(c.pickPdf());
         }},
        {"converted again", [](PdfConverterController& c) { QCoro::waitFor(c.convertPdf()); }},
    };
    // For each way: a fresh controller converts three pages, and its results end that way. The
    // folder must then equal what is shown, and after resetOnBack it must be empty.
    for (const Way& way : ways) {
        services->now += 1000;  // a preview name of its own per pick
        auto controller = GetParam().make();
        pickAndConvert(*controller, three);
        ASSERT_EQ(controller->pages.peek().size(), 3);
        way.end(*controller);
        EXPECT_EQ(temporaryFiles(), shownFiles(*controller)) << way.label;
        controller->resetOnBack();
        EXPECT_EQ(temporaryFiles(), QStringList()) << way.label;
    }
}

TEST_P(EveryRow, aShortDocumentAfterALongOneLeavesNoPageOfTheLongOne) {
    // Small 60 x 80 point pages. The three-page document reuses the names page_1 to page_3, so
    // page_4 to page_100 must go while the first three are written again.
    const QString hundred = addDocument("hundred.pdf", pagesOf(std::vector<QSizeF>(100, QSizeF(60, 80))));
    const QString three = addDocument("three.pdf", pagesOf({QSizeF(60, 80), QSizeF(60, 80), QSizeF(60, 80)}));
    auto controller = GetParam().make();
    pickAndConvert(*controller, hundred);
    ASSERT_EQ(controller->pages.peek().size(), 100);
    services->now += 1000;
    pickAndConvert(*controller, three);
    const QString extension = controller->row().extension;
    const QStringList expected = shownFiles(*controller);
    EXPECT_EQ(expected.size(), 4) << "three pages and the preview";
    EXPECT_EQ(temporaryFiles(), expected);
    // The rewritten pages are whole files, not empty ones.
    for (const QString& page : controller->pages.peek()) EXPECT_GT(QFileInfo(page).size(), 0);
}

// A save reads the page files until it ends: leaving the page meanwhile takes them only then.
TEST_P(SaveZip, pagesLeftDuringASaveGoWhenItEnds) {
    QStringList pagePaths;
    auto controller = converted(pagePaths);
    QDir().mkpath(*services->downloads);
    // The task is started but not awaited yet. The save waits for its worker, so it is still
    // running when resetOnBack runs.
    QCoro::Task<bool> download = controller->downloadZip();
    ASSERT_TRUE(controller->isSaving.peek()) << "the save waits for its worker";
    controller->resetOnBack();
    // The reset leaves the page files in place while the save still reads them; they go only once
    // the save has ended.
    for (const QString& page : pagePaths) EXPECT_TRUE(QFileInfo::exists(page)) << page.toStdString();
    QCoro::waitFor(std::move(download));
    EXPECT_EQ(temporaryFiles(), QStringList());
    // The streaming writer took its list of files before the reset, so the archive holds all three
    // pages.
    if (controller->row().writer == ZipWriter::Streaming) {
        // The streaming writer had its list: the archive is whole.
        const QString archive = *services->downloads + "/" + downloadsFiles().value(0);
        const std::string extension = controller->row().extension;
        EXPECT_EQ(run("zipinfo -1 '" + archive.toStdString() + "'"),
                  "page_1" + extension + "\npage_2" + extension + "\npage_3" + extension + "\n");
    }
}

TEST_F(PdfControllerTest, aPageWriteThatFailsLeavesNoPartOfIt) {
    const QString path = addDocument("two.pdf", pagesOf({kLetter, kLetter}));
    PdfToBmpController controller;
    services->pickAnswers.push_back(path);
    QCoro::waitFor(controller.pickPdf());
    // Drawn pages make each page file large enough to exceed the size limit.
    rasterizer().drawPages = true;
    {
        // The page write fails part way, as it does in a full temporary folder.
        const FileSizeLimit limit(64 * 1024);
        QCoro::waitFor(controller.convertPdf());
    }
    ASSERT_EQ(services->errors().size(), 1);
    EXPECT_TRUE(services->errors().first().startsWith("Failed to convert PDF: Cannot write " +
                                                      services->temporary + "/page_1.bmp: "))
        << services->errors().first().toStdString();
    EXPECT_TRUE(controller.pages.peek().isEmpty());
    EXPECT_EQ(temporaryFiles(), shownFiles(controller)) << "only the preview";
}

// ----- leaving the page -----

TEST_P(EveryRow, backForgetsWhatTheRowSaysAndDisposeOnlyTheResults) {
    const QString path = addDocument("one.pdf", pagesOf({kLetter}));
    auto controller = GetParam().make();
    pickAndConvert(*controller, path);
    ASSERT_FALSE(controller->pages.peek().isEmpty());
    // resetOnDispose clears only the results: the pick, the preview and the progress of 1.0 stay.
    controller->resetOnDispose();
    EXPECT_TRUE(controller->pages.peek().isEmpty());
    EXPECT_TRUE(controller->pickTest());
    EXPECT_TRUE(controller->previewFile.peek());
    EXPECT_EQ(controller->progress.peek(), 1.0);

    // resetOnBack also zeroes progress and drops the preview.
    controller->resetOnBack();
    EXPECT_EQ(controller->progress.peek(), 0.0);
    EXPECT_EQ(controller->previewFile.peek(), std::nullopt);
    const QString name = GetParam().name;
    // "PDF To TIFF" and "PDF To BMP" forget the pick; the others keep the path, ready to convert again.
    EXPECT_EQ(controller->pickTest(), name != "Tiff" && name != "Bmp");
    EXPECT_EQ(controller->pdfPath.peek().isEmpty(), name == "Tiff");
}

}  // namespace
