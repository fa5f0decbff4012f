/*
 * Tests the file-details chip, the table of file facts it shows, and the sheet it opens. photo
 * fills every field of FileDetails. rowLabels reads the row labels of a table in child order,
 * which lets the table tests check which rows are left out. The chip is placed in a ShownPage;
 * opening it pushes the sheet onto the page's navigator, and closing it pops the sheet again.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "frame/file_details_chip.h"
#include "frame/file_info_table.h"
#include "shown_page.h"
#include "state/navigator.h"
#include "state/route.h"
#include "test_application.h"
#include "ui/icons.h"

using morphello::FileDetails;
using morphello::FileDetailsChip;
using morphello::FileInfoTable;

namespace {

const FileDetails photo{"holiday.png", "2.4 MB", "1920 x 1080", "png",
                        "Wednesday, December 16, 2026 03:05 PM"};

// Collects labels in the order findChildren returns them, which is also the order the test expects
// the rows in.
QStringList rowLabels(const QWidget& table) {
    QStringList labels;
    for (QLabel* label : table.findChildren<QLabel*>("fileInfoLabel")) labels << label->text();
    return labels;
}

}  // namespace

// Only an empty name or an empty extension removes a row. Empty size, type or date values still
// get their rows, as the last case shows.
TEST(FileInfoTable, rowsLeftOutOnlyForAnEmptyNameOrExtension) {
    testApplication();
    struct Case {
        FileDetails details;
        QStringList labels;
    };
    const Case cases[] = {
        {photo, {"File Name", "File Size", "File Type", "Extension", "Date Taken"}},
        {{"", "1 KB", "Png", "png", "x"}, {"File Size", "File Type", "Extension", "Date Taken"}},
        {{"a", "1 KB", "Png", "", "x"}, {"File Name", "File Size", "File Type", "Date Taken"}},
        {{"a", "", "", "png", ""}, {"File Name", "File Size", "File Type", "Extension", "Date Taken"}},
    };
    for (const Case& c : cases) {
        const FileInfoTable table(c.details);
        EXPECT_EQ(rowLabels(table), c.labels);
    }
    const FileInfoTable table(photo);
    QStringList values;
    for (QLabel* value : table.findChildren<QLabel*>("fileInfoValue")) values << value->text();
    // The values follow the fields of FileDetails in order, each under its label.
    EXPECT_EQ(values, (QStringList{"holiday.png", "2.4 MB", "1920 x 1080", "png",
                                   "Wednesday, December 16, 2026 03:05 PM"}));
}

TEST(FileDetailsChip, withoutAFileItTakesNoSpaceAndNoTap) {
    testApplication();
    QWidget box;
    box.resize(400, 300);
    auto* chip = new FileDetailsChip(false, photo, &box);
    box.show();
    EXPECT_FALSE(chip->isVisible());
    // A chip without a file is both hidden and zero-sized, so it takes no layout space, and it is
    // disabled, so it ignores taps.
    EXPECT_EQ(chip->size(), QSize(0, 0));
    EXPECT_FALSE(chip->isEnabled());
}

TEST(FileDetailsChip, itSitsInTheBottomRightCornerAndOpensTheSheet) {
    ShownPage window;
    auto* chip = new FileDetailsChip(true, photo, window.page());
    chip->show();
    processEventsFor(0);
    const QRect corner = chip->geometry();
    // Its right and bottom edges must be within 30 pixels of the page's, which puts it in the
    // bottom-right corner.
    EXPECT_GT(corner.right(), window.page()->width() - 30);
    EXPECT_GT(corner.bottom(), window.page()->height() - 30);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chip);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "File details");

    // Return opens it from the keyboard, as a button would.
    QTest::keyClick(chip, Qt::Key_Return);
    processEventsFor(0);
    ASSERT_EQ(window.navigator()->depth(), 2);
    QWidget* sheet = window.navigator()->currentRoute()->content();
    ASSERT_EQ(sheet->objectName(), "fileDetailsSheet");
    EXPECT_EQ(sheet->findChild<QLabel*>("fileDetailsTitle")->text(), "File details");
    EXPECT_EQ(sheet->findChild<QLabel*>("fileDetailsSubtitle")->text(),
              "Information about the selected file");
    // The sheet's table gets all 5 rows because photo has a name and an extension.
    EXPECT_EQ(rowLabels(*sheet->findChild<FileInfoTable*>()).size(), 5);
    auto* close = sheet->findChild<ui::IconButton*>("fileDetailsClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(close)->text(QAccessible::Name), "Close");
    // The close button takes focus when the sheet opens, so Space reaches it at once.
    EXPECT_TRUE(close->hasFocus());
    QTest::keyClick(close, Qt::Key_Space);
    processEventsFor(0);
    EXPECT_EQ(window.navigator()->depth(), 1);
}

TEST(FileDetailsChip, aTapOutsideTheSheetClosesIt) {
    ShownPage window;
    // Opens the sheet directly, without the chip, to test only how it closes.
    morphello::showFileDetailsSheet(window.page(), photo);
    processEventsFor(0);
    ASSERT_EQ(window.navigator()->depth(), 2);
    window.tapOutside();
    EXPECT_EQ(window.navigator()->depth(), 1);
}
