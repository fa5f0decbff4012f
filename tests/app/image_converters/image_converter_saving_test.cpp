#include <gtest/gtest.h>

#include <cerrno>

#include <QLabel>
#include <QVBoxLayout>

#include "../frame/test_application.h"
#include "controller_fixture.h"
#include "image_converters/image_converter_controller.h"
#include "image_converters/image_converter_handlers.h"
#include "image_converters/page_form.h"
#include "services/known_folders.h"
#include "state/navigator.h"
#include "state/route.h"
#include "state/snack_bar.h"

using namespace morphello;
using namespace std::chrono_literals;

namespace {

const QString kDownloads = QStringLiteral("/home/user/Downloads");
const QString kSource = QStringLiteral("/home/user/Pictures/source");

// Reports the configured folder for Downloads and "/tmp" for any other folder; constructing it
// with nullopt means there is no Downloads folder.
class Downloads : public services::KnownFolders {
public:
    explicit Downloads(std::optional<QString> folder) : m_folder(std::move(folder)) {}
    std::optional<QString> path(services::KnownFolder folder) const override {
        if (folder == services::KnownFolder::Downloads) return m_folder;
        return QStringLiteral("/tmp");
    }

private:
    std::optional<QString> m_folder;
};

// The texts of every label in the widget, joined.
QString textsOf(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
    return texts.join(u'|');
}

class ConverterJobsTest : public ImageRowTest {
protected:
    void SetUp() override {
        ImageRowTest::SetUp();
        services::KnownFolders::setInstance(std::make_unique<Downloads>(kDownloads));
        controller = std::make_unique<ImageConverterController>(row());

        // A window with a navigator, the page on it, the form inside the page.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        new state::SnackBarHost(window.get());
        navigator = new state::Navigator;
        layout->addWidget(navigator);
        // The lambda runs when the route is built; it stores the screen in the QPointer page,
        // which becomes null once the navigator destroys the route.
        navigator->push([this] {
            auto* screen = new QWidget;
            auto* column = new QVBoxLayout(screen);
            column->addWidget(new PageForm(formKey, new QWidget));
            page = screen;
            return screen;
        });
        window->resize(400, 700);
        window->show();
        // Lets the shown window process its pending events before a test starts.
        processEventsFor(10);
    }

    void TearDown() override {
        window.reset();
        controller.reset();
        services::KnownFolders::setInstance(nullptr);
        ImageRowTest::TearDown();
    }

    // Uses the row's first extension, so a TIFF row picks "/home/user/Pictures/source.tiff".
    QString sourcePath() const { return kSource + u'.' + row().extensions.front(); }

    // A picked file of the row's format with a result, as after a conversion.
    void selectWithResult() {
        // Sets the fields a conversion would leave, without running the worker; the three bytes 7
        // mark the result so tests can check that exactly these bytes are written.
        files->addFile(sourcePath(), pictureFile(sourceFormat(row())));
        controller->selectedPath = sourcePath();
        controller->fileName = QStringLiteral("source");
        controller->convertedBytes = std::make_shared<const imaging::Bytes>(imaging::Bytes{7, 7, 7});
    }

    QString outputPath(const QString& suffix = {}) const {
        // The expected dated download name; a suffix such as " (1)" goes between the name and the
        // row's output extension.
        return kDownloads + QStringLiteral("/IMG_20261216_QZ") + suffix + row().outputExtension;
    }

    // Immediate rows save without the one-second wait, so tests neither advance the clock for them
    // nor run wait-only cases.
    bool waits() const { return row().saveForm != SaveForm::Immediate; }

    // Starts the Download tap and lets the 1-second wait pass.
    void download() {
        // The task starts first, then the fake clock is moved past the wait before the task is run
        // to completion.
        QCoro::Task<> job = onDownloadPressed(controller.get(), page, &formKey);
        if (waits()) clock->advance(1s);
        runToEnd(std::move(job));
        processEventsFor(5);
    }

    // The saved dialog counts only as a second route on the navigator whose labels include
    // "Download complete".
    bool savedDialogShown() const {
        const state::Route* top = navigator->currentRoute();
        return navigator->depth() == 2 && top &&
               textsOf(top->content()).contains(QStringLiteral("Download complete"));
    }

    QString snackBarTexts() const {
        const QWidget* bar = state::SnackBarHost::of(window.get())->currentBar();
        return bar ? textsOf(bar) : QString();
    }

    std::unique_ptr<ImageConverterController> controller;
    std::unique_ptr<QWidget> window;
    state::Navigator* navigator = nullptr;
    QPointer<QWidget> page;
    FormKey formKey;
};

// FieldLog records field changes in order, so the busy flag must rise before the result arrives
// and fall after it.
TEST_P(ConverterJobsTest, ConvertStoresTheWorkersResult) {
    files->addFile(sourcePath(), pictureFile(sourceFormat(row())));
    controller->selectedPath = sourcePath();
    FieldLog log(*controller);
    runToEnd(controller->convertImage());
    EXPECT_EQ(log.changes(),
              (QStringList{"isConverting=true", "convertedBytes=result", "isConverting=false"}));
    ASSERT_TRUE(controller->convertedBytes.peek());
    // The stored result must equal the row's worker output on the same source bytes.
    EXPECT_EQ(*controller->convertedBytes.peek(), *row().worker(pictureFile(sourceFormat(row()))));
}

// With no selected path not even isConverting changes.
TEST_P(ConverterJobsTest, ConvertWithoutASelectionDoesNothing) {
    FieldLog log(*controller);
    runToEnd(controller->convertImage());
    EXPECT_TRUE(log.changes().isEmpty());
}

TEST_P(ConverterJobsTest, UndecodableSourceGivesNoResult) {
    files->addFile(sourcePath(), imaging::Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    controller->selectedPath = sourcePath();
    runToEnd(controller->convertImage());
    processEventsFor(5);
    EXPECT_FALSE(controller->convertedBytes.peek());
    EXPECT_FALSE(controller->isConverting.peek());
    // Only rows with reportsConversionFailures show a snack bar; for the others the empty text
    // proves the failure stayed silent.
    EXPECT_EQ(snackBarTexts(), row().reportsConversionFailures
                                   ? QStringLiteral("Error|Failed to process image format.")
                                   : QString());
}

TEST_P(ConverterJobsTest, UnreadableSourceGivesNoResult) {
    controller->selectedPath = sourcePath();  // not in the file system: deleted after the pick
    runToEnd(controller->convertImage());
    processEventsFor(5);
    EXPECT_FALSE(controller->convertedBytes.peek());
    EXPECT_FALSE(controller->isConverting.peek());
    EXPECT_EQ(snackBarTexts(), row().reportsConversionFailures
                                   ? QStringLiteral("Error|An unexpected error occurred.")
                                   : QString());
}

// A conversion still running when its file is left: by the back button, by a new pick, or not at all
// (a pick whose dialog was cancelled leaves the file selected).
TEST_P(ConverterJobsTest, ResultOfAFileLeftBehindIsDropped) {
    // lateResultStays marks the one case where the slow file is still selected when its result
    // arrives.
    const struct {
        const char* what;
        bool back;
        bool pickSmall;
        bool lateResultStays;
    } cases[] = {
        {"back, then the small file picked", true, true, false},
        {"the small file picked over the large one", false, true, false},
        {"a pick cancelled", false, false, true},
    };
    const QString large = kSource + QStringLiteral("-large.") + row().extensions.front();
    const QString small = kSource + QStringLiteral("-small.") + row().extensions.front();
    const imaging::Bytes largeBytes = pictureFile(sourceFormat(row()), 60, 40);
    const imaging::Bytes smallBytes = pictureFile(sourceFormat(row()), 12, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        controller->reset();
        files->addFile(large, largeBytes);
        files->addFile(small, smallBytes);
        // The large file is selected and converts; its read is slow.
        controller->selectedPath = large;
        // hold keeps the large file's read pending; waiting() == 1 confirms the conversion is
        // paused on that read.
        files->hold(large);
        QCoro::Task<> late = controller->convertImage();
        ASSERT_EQ(files->waiting(), 1);

        // Back is pressed with a null page while the read is still held.
        if (c.back) onBackPressed(controller.get(), nullptr);
        if (c.pickSmall)
            dialog->answer(small, qint64(smallBytes.size()));
        else
            dialog->cancel();
        runToEnd(onPreviewTapped(controller.get()));
        if (c.pickSmall) {
            // Picking alone must not convert; TIFF rows, whose steps end with a convert step,
            // already have a result here.
            EXPECT_FALSE(controller->isConverting.peek()) << "nothing converts the small file yet";
            // The TIFF rows have converted it by themselves.
            if (!controller->convertedBytes.peek()) runToEnd(controller->convertImage());
        }

        files->release();
        // The log starts after the release, so it records only what the late result changes.
        FieldLog log(*controller);
        runToEnd(std::move(late));
        // A cancelled pick keeps the large file selected, so its late result is kept and the busy
        // flag clears.
        if (c.lateResultStays) {
            ASSERT_TRUE(controller->convertedBytes.peek());
            EXPECT_EQ(*controller->convertedBytes.peek(), *row().worker(largeBytes));
            EXPECT_FALSE(controller->isConverting.peek());
        } else {
            // The other cases require the small file's selection and result to survive the large
            // file's result untouched.
            EXPECT_EQ(log.changes(), QStringList{}) << "the late result changes nothing";
            EXPECT_EQ(controller->selectedPath.peek(), small);
            ASSERT_TRUE(controller->convertedBytes.peek());
            EXPECT_EQ(*controller->convertedBytes.peek(), *row().worker(smallBytes));
        }
    }
}

TEST_P(ConverterJobsTest, SecondTapWhileTheResultIsBeingSavedDoesNothing) {
    selectWithResult();
    // Holding the output path keeps the first save inside its write when the second tap comes.
    files->hold(outputPath());  // a slow disk: the first save is still writing at the second tap
    QCoro::Task<> first = onDownloadPressed(controller.get(), page, &formKey);
    if (waits()) clock->advance(1s);
    // Waits until the first save actually reaches the write, so the second tap lands during it.
    ASSERT_TRUE(waitUntil([this] { return files->waiting() == 1; }));
    QCoro::Task<> second = onDownloadPressed(controller.get(), page, &formKey);
    if (waits()) clock->advance(1s);
    processEventsFor(20);
    EXPECT_EQ(files->waiting(), 1) << "the second tap started no save";
    files->release();
    runToEnd(std::move(second));
    runToEnd(std::move(first));
    processEventsFor(5);
    // Exactly one file is written even after both tasks finish.
    EXPECT_EQ(files->saved(), std::vector<QString>{outputPath()});
    EXPECT_TRUE(savedDialogShown()) << "one dialog, the first tap's";
    EXPECT_EQ(controller->selectedPath.peek(), QString());

    // The next result is saved again as usual.
    selectWithResult();
    download();
    EXPECT_EQ(files->saved().size(), 2u);
}

TEST_P(ConverterJobsTest, DownloadWaitsASecondWritesTheDatedNameShowsTheDialogAndResets) {
    selectWithResult();
    QCoro::Task<> job = onDownloadPressed(controller.get(), page, &formKey);
    // The name is not written at 999 ms and only once the full second has passed; isSaving already
    // reads true during the wait.
    if (waits()) {
        EXPECT_TRUE(controller->isSaving.peek());
        clock->advance(999ms);
        EXPECT_TRUE(files->saved().empty());
        clock->advance(1ms);
    }
    runToEnd(std::move(job));
    processEventsFor(5);
    EXPECT_EQ(files->saved(), std::vector<QString>{outputPath()});
    EXPECT_EQ(files->files().at(outputPath()).bytes, (imaging::Bytes{7, 7, 7}));
    EXPECT_TRUE(savedDialogShown());
    // A finished save clears the selection, the result and the file name.
    EXPECT_EQ(controller->selectedPath.peek(), QString());
    EXPECT_FALSE(controller->convertedBytes.peek());
    EXPECT_FALSE(controller->isSaving.peek());
    EXPECT_EQ(controller->fileName.peek(), QString());
}

TEST_P(ConverterJobsTest, SecondSaveOfTheDayTakesTheNextNumber) {
    // With the plain name and " (1)" already taken, the save picks " (2)" and leaves both existing
    // files as they were.
    files->addFile(outputPath(), {1});
    files->addFile(outputPath(QStringLiteral(" (1)")), {2});
    selectWithResult();
    download();
    EXPECT_EQ(files->saved(), std::vector<QString>{outputPath(QStringLiteral(" (2)"))});
    EXPECT_EQ(files->files().at(outputPath()).bytes, imaging::Bytes{1});  // nothing replaced
}

TEST_P(ConverterJobsTest, NameIsMadeAfterTheWait) {
    if (!waits()) GTEST_SKIP() << "saves at once";
    // The clock sits half a second before midnight, so a name made after the one-second wait
    // carries the next day.
    clock->setNow(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 500)));
    selectWithResult();
    download();
    EXPECT_EQ(files->saved(),
              std::vector<QString>{kDownloads + QStringLiteral("/IMG_20261217_QZ") + row().outputExtension});
}

TEST_P(ConverterJobsTest, BackDuringTheWaitWritesNothing) {
    if (!waits()) GTEST_SKIP() << "saves at once";
    selectWithResult();
    QCoro::Task<> job = onDownloadPressed(controller.get(), page, &formKey);
    // Back during the wait closes the page, so nothing is written and no dialog is pushed.
    onBackPressed(controller.get(), page);
    clock->advance(1s);
    runToEnd(std::move(job));
    processEventsFor(5);
    EXPECT_TRUE(files->saved().empty());
    EXPECT_EQ(navigator->depth(), 0);  // the page closed; no dialog came
    EXPECT_FALSE(controller->isSaving.peek());
}

TEST_P(ConverterJobsTest, NoDownloadsFolderWritesNothingAndResets) {
    services::KnownFolders::setInstance(std::make_unique<Downloads>(std::nullopt));
    selectWithResult();
    download();
    EXPECT_TRUE(files->saved().empty());
    EXPECT_FALSE(savedDialogShown());
    // Even with nothing written, the selection is still reset.
    EXPECT_EQ(controller->selectedPath.peek(), QString());
}

TEST_P(ConverterJobsTest, FailedWriteShowsWhyAndKeepsTheResult) {
    // Every write fails with ENOSPC; the snack bar must carry the reason text, and the selection
    // and result stay so the user can retry.
    files->failWrites(services::FileError(
        ENOSPC, kDownloads + QStringLiteral("/IMG_20261216_QZ: No space left on device")));
    selectWithResult();
    download();
    EXPECT_FALSE(savedDialogShown());
    const QString bar = snackBarTexts();
    EXPECT_TRUE(bar.startsWith(QStringLiteral("Error|The image could not be saved"))) << bar.toStdString();
    EXPECT_TRUE(bar.contains(QStringLiteral("No space left on device"))) << bar.toStdString();
    EXPECT_EQ(controller->selectedPath.peek(), sourcePath());
    EXPECT_TRUE(controller->convertedBytes.peek());
    EXPECT_FALSE(controller->isSaving.peek());

    // The user can tap Download again once the disk has room.
    files->failWrites(std::nullopt);
    download();
    EXPECT_EQ(files->saved(), std::vector<QString>{outputPath()});
}

TEST_P(ConverterJobsTest, PageClosedBeforeTheSaveEndsGetsNoDialog) {
    if (!waits()) GTEST_SKIP() << "saves at once";
    selectWithResult();
    QCoro::Task<> job = onDownloadPressed(controller.get(), page, &formKey);
    // Popping the route directly, instead of through onBackPressed, leaves the controller
    // untouched, so the save still runs.
    navigator->pop();  // left by the side navigation: nothing reset
    processEventsFor(5);
    if (waits()) clock->advance(1s);
    runToEnd(std::move(job));
    EXPECT_EQ(files->saved(), std::vector<QString>{outputPath()});
    // No dialog appears for a closed page, but the controller still resets.
    EXPECT_EQ(navigator->depth(), 0);
    EXPECT_EQ(controller->selectedPath.peek(), QString());
}

// Three rows in kWritten are marked "validates"; with a key that has no form those rows write
// nothing and keep their selection, while every other row saves anyway.
TEST_P(ConverterJobsTest, OnlyTheThreeValidatingRowsNeedTheirForm) {
    selectWithResult();
    FormKey formless;  // no form was ever built under this key
    QCoro::Task<> job = onDownloadPressed(controller.get(), page, &formless);
    if (waits()) clock->advance(1s);
    runToEnd(std::move(job));
    if (row().downloadValidatesForm) {
        EXPECT_TRUE(files->saved().empty());
        EXPECT_EQ(controller->selectedPath.peek(), sourcePath());  // unchanged
    } else {
        EXPECT_EQ(files->saved().size(), 1u);
    }
}

TEST_P(ConverterJobsTest, ConsoleLinesOfTheSave) {
    selectWithResult();
    // Captures stdout for the whole download, including the wait.
    testing::internal::CaptureStdout();
    download();
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string path = outputPath().toStdString();
    switch (row().saveForm) {
        case SaveForm::LogPathAfterSave: EXPECT_EQ(console, path + "\n"); break;
        // The "File Path" prefix is followed directly by the path, with no separator.
        case SaveForm::LogFilePathBefore: EXPECT_EQ(console, "File Path" + path + "\n"); break;
        default: EXPECT_EQ(console, ""); break;
    }
}

// One instance per row index from 0 up to kImageRowCount, named by imageRowName.
INSTANTIATE_TEST_SUITE_P(Rows, ConverterJobsTest, testing::Range(0, kImageRowCount), imageRowName);

// Runs without the fixture, so it installs and removes each fake itself. An Immediate row starts
// no timer, and isSaving only goes up and down once.
TEST(PngToBmpSave, ClearsIsSavingOnceDownloadsIsKnownWithoutWaiting) {
    testApplication();
    FakeFileSystem& files = FakeFileSystem::install();
    FakeClock& clock = FakeClock::install();
    services::KnownFolders::setInstance(std::make_unique<Downloads>(kDownloads));
    ImageConverterController controller(imageConverterRow(ImageRow::PngToBmp));
    controller.convertedBytes = std::make_shared<const imaging::Bytes>(imaging::Bytes{1});
    FieldLog log(controller);
    const SaveOutcome outcome = runToEnd(controller.saveImage());
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_EQ(log.changes(), (QStringList{"isSaving=true", "isSaving=false"}));
    EXPECT_EQ(files.saved().size(), 1u);
    // Everything installed above is removed here, in reverse order.
    services::KnownFolders::setInstance(nullptr);
    FakeClock::uninstall();
    FakeFileSystem::uninstall();
}

}  // namespace
