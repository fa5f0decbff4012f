/*
 * Tests pickWithLimit against a fake open-file dialog installed for each fixture. Each pick runs
 * as a coroutine that stores its result or exception in a Pick, and the tests expect it to have
 * ended right after the fake is told to choose, cancel or fail. A file over 50 MiB is refused with
 * an error snack bar in the page's shell, and FilePicking::isPicking keeps a second pick from
 * opening another dialog while one is open.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <QLabel>

#include "fake_open_file_dialog.h"
#include "frame/pick_with_limit.h"
#include "shown_page.h"
#include "state/snack_bar.h"
#include "test_application.h"

using morphello::FilePicking;
using morphello::PickResult;
using morphello::pickWithLimit;

namespace {

// One pick, run until the dialog answers; what it gave is kept.
struct Pick {
    bool ended = false;
    std::optional<PickResult> result;
    std::exception_ptr error;
};

// Any exception from the pick is caught and stored, so ended is set on every way out of the
// coroutine.
QCoro::Task<> run(QStringList extensions, Pick* pick) {
    try {
        pick->result = co_await pickWithLimit(extensions);
    } catch (...) {
        pick->error = std::current_exception();
    }
    pick->ended = true;
}

class PickWithLimit : public testing::Test {
protected:
    // Uninstalled after each test so the next fixture installs a fresh fake.
    void TearDown() override { FakeOpenFileDialog::uninstall(); }
    QString snackBarTitle() {
        QWidget* bar = window.shell().snackBars()->currentBar();
        auto* title = bar ? bar->findChild<QLabel*>("errorSnackbarTitle") : nullptr;
        return title ? title->text() : QString();
    }
    ShownPage window;
    // Installed after window is built, since members are initialised in declaration order.
    FakeOpenFileDialog& dialog = FakeOpenFileDialog::install();
};

}  // namespace

// 52428800 is 50 x 1024 x 1024: that size passes, one byte more is refused with the "File Too
// Large" snack bar, which is closed before the next case.
TEST_F(PickWithLimit, theSizeLimitIsFiftyMebibytesInclusive) {
    struct Case {
        qint64 size;
        bool accepted;
    };
    for (const Case& c :
         {Case{0, true}, Case{52428800, true}, Case{52428801, false}, Case{200000000, false}}) {
        Pick pick;
        auto task = run({"png"}, &pick);
        dialog.choose({{"/pictures/photo.png", "photo.png", c.size}});
        ASSERT_TRUE(pick.ended);
        EXPECT_FALSE(FilePicking::isPicking);
        EXPECT_EQ(pick.result.has_value(), c.accepted) << c.size;
        // The snack bar is checked only after events have run.
        processEventsFor(0);
        EXPECT_EQ(snackBarTitle(), c.accepted ? QString() : QString("File Too Large")) << c.size;
        if (!c.accepted) {
            auto* message =
                window.shell().snackBars()->currentBar()->findChild<QLabel*>("errorSnackbarMessage");
            EXPECT_EQ(message->text(), "Please select a file smaller than 50MB for better performance.");
            window.shell().snackBars()->closeCurrent();
            processEventsFor(0);
        }
    }
}

// The dialog gets the extensions as given, case variants and near-duplicates included, and is
// asked for a single file.
TEST_F(PickWithLimit, theDialogGetsTheExtensionsUnchangedForOneFile) {
    Pick pick;
    auto task = run({"tiff", "tif", "TIFF", "TIF"}, &pick);
    ASSERT_EQ(dialog.opened().size(), 1u);
    EXPECT_EQ(dialog.opened()[0].extensions, (QStringList{"tiff", "tif", "TIFF", "TIF"}));
    EXPECT_FALSE(dialog.opened()[0].allowMultiple);
    dialog.choose({{"/scans/page.TIF", "page.TIF", 10}});
    ASSERT_TRUE(pick.result);
    ASSERT_EQ(pick.result->files.size(), 1u);
    const morphello::PickedFile& file = pick.result->files[0];
    EXPECT_EQ(file.path, "/scans/page.TIF");
    EXPECT_EQ(file.name, "page.TIF");
    EXPECT_EQ(file.size, 10);
    EXPECT_EQ(file.extension(), "TIF");
    // extension() takes what follows the last dot, and the whole name when there is no dot.
    EXPECT_EQ((morphello::PickedFile{"/a/README", "README", 1}.extension()), "README");
    EXPECT_EQ((morphello::PickedFile{"/a/x.tar.gz", "x.tar.gz", 1}.extension()), "gz");
}

// A pick started while the dialog is open ends at once with no result and opens no dialog; the
// first pick goes on unaffected.
TEST_F(PickWithLimit, aSecondPickWhileTheDialogIsOpenGetsNothingAtOnce) {
    Pick first;
    Pick second;
    auto firstTask = run({"png"}, &first);
    auto secondTask = run({"png"}, &second);
    EXPECT_TRUE(second.ended);
    EXPECT_FALSE(second.result);
    EXPECT_EQ(dialog.opened().size(), 1u);
    EXPECT_FALSE(first.ended);
    dialog.choose({{"/p/a.png", "a.png", 5}});
    ASSERT_TRUE(first.result);
    EXPECT_EQ(first.result->files[0].path, "/p/a.png");
}

// Each kind of ending clears isPicking, so the fourth pick opens the dialog again, four openings
// in all; the dialog's exception reaches the caller unchanged.
TEST_F(PickWithLimit, afterACancelARefusalOrAnErrorTheNextPickOpensTheDialogAgain) {
    Pick cancelled;
    auto a = run({"png"}, &cancelled);
    dialog.cancel();
    EXPECT_TRUE(cancelled.ended);
    EXPECT_FALSE(cancelled.result);
    EXPECT_FALSE(cancelled.error);

    Pick refused;
    auto b = run({"png"}, &refused);
    dialog.choose({{"/p/big.png", "big.png", 52428801}});
    EXPECT_FALSE(refused.result);

    Pick failed;
    auto c = run({"png"}, &failed);
    dialog.fail(std::make_exception_ptr(std::runtime_error("the dialog cannot be opened")));
    ASSERT_TRUE(failed.error);
    try {
        std::rethrow_exception(failed.error);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the dialog cannot be opened");
    }
    EXPECT_FALSE(FilePicking::isPicking);

    Pick again;
    auto d = run({"png"}, &again);
    EXPECT_EQ(dialog.opened().size(), 4u);
    EXPECT_TRUE(dialog.isOpen());
    dialog.cancel();
}
