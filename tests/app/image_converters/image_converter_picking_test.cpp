/*
 * Tests ImageConverterController::pickImage for every row, against a fake file system and the
 * scripted dialog. Each row's step string in kSteps is replayed by expectedChanges over a model of
 * the fields and compared with what a FieldLog recorded. Further tests cover files with no picture
 * or a damaged one, an empty file, foreign and upper-case suffixes, cancelling, the 52428800-byte
 * limit, a second pick while a dialog is open or an earlier read is held, and a file that vanishes
 * before it is read. formatFileSize is checked on its own at the end.
 */
#include <gtest/gtest.h>

#include <map>

#include "../frame/test_application.h"
#include "controller_fixture.h"
#include "image_converters/image_converter_controller.h"
#include "image_converters/image_converter_handlers.h"

using namespace morphello;

namespace {

const QString kFolder = QStringLiteral("/home/user/Pictures");
// Every picked file is expected to show this text as its date taken.
const QString kDate = QStringLiteral("Wednesday, December 16, 2026 03:05 PM");

// The picking steps of each row as letters, the way they are written down (see the row table test);
// "PNG To JPG" writes its own road.
const char* const kSteps[] = {
    "P SP PN Z D CR T",  "P X D S N Z T",   "P X D S N Z T",     "P X S D S N Z T",   "P X S D N Z T",
    "P X S D S N Z T",   "P L X S N Z D T", "E P X S D N Z T K", "E P X S D N Z T K", "P X S D S N Z T",
    "P X S D S N Z T",   "P X S D S N Z T", "P X S D S N Z T",   "P X S D N Z T",     "P X S D S N Z T",
    "P X S D S N Z T S", "P X D S N Z T S", "P X S D S N Z T",   "P X S D S N Z T",
};

// What a picked file writes, field by field.
struct Picked {
    QString path, name, extension, size, date, type;
};

// The changes that the written steps make, in their order, starting from `fields` (a model of the
// controller's fields: only writes that change a value are seen).
QStringList expectedChanges(const char* steps, const Picked& file, std::map<QString, QString> fields) {
    QStringList changes;
    auto write = [&](const char* name, const QString& value) {
        const QString key = QString::fromLatin1(name);
        // Writes of an unchanged value are dropped, as the log sees only changes. operator[]
        // starts unseen keys at "", so a first write of "" is no change.
        if (fields[key] == value) return;
        fields[key] = value;
        changes << key + u'=' + value;
    };
    for (const QString& step : QString::fromLatin1(steps).split(u' ')) {
        if (step == u"E") write("selectedPath", QString());
        if (step == u"S" || step == u"SP") write("selectedPath", file.path);
        if (step == u"S" || step == u"CR") write("convertedBytes", QStringLiteral("absent"));
        if (step == u"N" || step == u"PN") {
            write("fileName", file.name);
            write("extension", file.extension);
        }
        if (step == u"Z") write("fileSize", file.size);
        if (step == u"D") write("dateTaken", file.date);
        if (step == u"T") write("fileType", file.type);
        if (step == u"K") {
            // A conversion flips isConverting to true, fills the result, then flips it back.
            write("isConverting", QStringLiteral("true"));
            write("convertedBytes", QStringLiteral("result"));
            write("isConverting", QStringLiteral("false"));
        }
    }
    return changes;
}

class PickingTest : public ImageRowTest {
protected:
    void SetUp() override {
        ImageRowTest::SetUp();
        // Each test gets a fresh controller for its row.
        controller = std::make_unique<ImageConverterController>(row());
    }

    void TearDown() override {
        controller.reset();
        ImageRowTest::TearDown();
    }

    // A file of the row's source format named `name` in the pictures folder, offered by the dialog.
    Picked offer(const QString& name, imaging::Bytes bytes) {
        const QString path = kFolder + u'/' + name;
        const qint64 length = static_cast<qint64>(bytes.size());
        files->addFile(path, std::move(bytes));
        // The dialog reports the file's real length.
        dialog->answer(path, length);
        return {path,
                name,
                name.mid(name.lastIndexOf(u'.') + 1),
                ImageConverterController::formatFileSize(length),
                kDate,
                {}};
    }

    QString sizeText(int width, int height) const {
        // Spaced rows write "40 x 30"; the others write "(40x30)".
        return row().sizeForm == SizeForm::Spaced ? QStringLiteral("%1 x %2").arg(width).arg(height)
                                                  : QStringLiteral("(%1x%2)").arg(width).arg(height);
    }

    // The fields as a model, after the controller was given a result and an earlier file's type.
    std::map<QString, QString> startingFields() {
        // A prior result and type make the pick's clearing and overwriting visible as changes. The
        // returned model mirrors them, with isConverting false.
        controller->convertedBytes = std::make_shared<const imaging::Bytes>(imaging::Bytes{1, 2, 3});
        controller->fileType = QStringLiteral("earlier");
        return {{"convertedBytes", "result"}, {"fileType", "earlier"}, {"isConverting", "false"}};
    }

    QString fileName(const char* stem) const {
        const QString format = sourceFormat(row());
        return QString::fromLatin1(stem) + u'.' + format;
    }

    std::unique_ptr<ImageConverterController> controller;
};

TEST_P(PickingTest, AcceptedFileFillsTheFieldsInTheRowsOrder) {
    const std::map<QString, QString> start = startingFields();
    Picked file = offer(fileName("Holiday Photo"), pictureFile(sourceFormat(row())));
    // 40 x 30 is pictureFile's default size.
    file.type = sizeText(40, 30);
    FieldLog log(*controller);
    // Console output is captured because only the PngToJpg row prints.
    testing::internal::CaptureStdout();
    runToEnd(controller->pickImage());
    const std::string console = testing::internal::GetCapturedStdout();

    // kSteps is indexed by the row parameter, so its order must follow imageConverterRows().
    EXPECT_EQ(log.changes(), expectedChanges(kSteps[GetParam()], file, start));
    EXPECT_EQ(dialog->opened(), 1);
    EXPECT_EQ(dialog->lastExtensions(), row().extensions);
    EXPECT_EQ(controller->selectedPath.peek(), file.path);
    EXPECT_EQ(controller->fileType.peek(), file.type);
    if (row().id == ImageRow::PngToJpg)
        EXPECT_EQ(console, "Original Name: " + file.name.toStdString() +
                               "\nCached Path:   " + file.path.toStdString() + "\n");
    else
        EXPECT_EQ(console, "");
}

TEST_P(PickingTest, FileWithoutAPictureGetsTheRowsFallbackWord) {
    startingFields();
    // Nine bytes of text with no picture in them are written as "9.00 B".
    offer(fileName("notes"), imaging::Bytes{'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'});
    runToEnd(controller->pickImage());
    EXPECT_EQ(controller->selectedPath.peek(), kFolder + u'/' + fileName("notes"));
    EXPECT_EQ(controller->fileSize.peek(), QStringLiteral("9.00 B"));
    // Rows without a word leave the earlier type standing.
    EXPECT_EQ(controller->fileType.peek(), row().fallbackType.value_or(QStringLiteral("earlier")));
}

TEST_P(PickingTest, EmptyFileIsZeroBytesWithoutAPicture) {
    // No starting fields here, so rows without a fallback word leave the type empty.
    offer(fileName("empty"), {});
    runToEnd(controller->pickImage());
    EXPECT_EQ(controller->fileSize.peek(), QStringLiteral("0 B"));
    EXPECT_EQ(controller->fileType.peek(), row().fallbackType.value_or(QString()));
}

TEST_P(PickingTest, NameWithAnotherSuffixIsIgnoredSilently) {
    // Rows without suffixes take any name the dialog returns.
    if (row().suffixes.isEmpty()) GTEST_SKIP() << "takes whatever the dialog gives";
    startingFields();
    offer(QStringLiteral("photo.jpeg"), pictureFile(sourceFormat(row())));
    FieldLog log(*controller);
    runToEnd(controller->pickImage());
    // A rejected name changes no field, and the earlier result and type stay.
    EXPECT_EQ(log.changes(), QStringList{});
    EXPECT_TRUE(controller->convertedBytes.peek());
    EXPECT_EQ(controller->fileType.peek(), QStringLiteral("earlier"));
}

TEST_P(PickingTest, SuffixTestIgnoresLetterCase) {
    if (row().suffixes.isEmpty()) GTEST_SKIP() << "takes whatever the dialog gives";
    // The row's last suffix, without its dot and upper-cased: ".png" gives "IMAGE.PNG", which must
    // be kept as given.
    const QString name = QStringLiteral("IMAGE.") + row().suffixes.back().mid(1).toUpper();
    offer(name, pictureFile(sourceFormat(row())));
    runToEnd(controller->pickImage());
    EXPECT_EQ(controller->fileName.peek(), name);
    EXPECT_EQ(controller->extension.peek(), row().suffixes.back().mid(1).toUpper());
}

TEST_P(PickingTest, CancelChangesNothingAndTheSelectButtonLeavesNothingSelected) {
    offer(fileName("first"), pictureFile(sourceFormat(row())));
    runToEnd(controller->pickImage());
    dialog->cancel();
    FieldLog log(*controller);
    // With the dialog cancelled, only rows whose first step is Empty write anything: an emptied
    // path.
    runToEnd(onPreviewTapped(controller.get()));
    const bool emptiesFirst = row().pickSteps.front() == PickStep::Empty;
    EXPECT_EQ(log.changes(), emptiesFirst ? QStringList{QStringLiteral("selectedPath=")} : QStringList{});
    // The select button leaves nothing selected after a cancel, but the earlier file's details
    // stay.
    runToEnd(onSelectPressed(controller.get()));
    EXPECT_EQ(controller->selectedPath.peek(), QString());
    EXPECT_EQ(controller->fileName.peek(), fileName("first"));  // the earlier details stay
}

TEST_P(PickingTest, FileOverTheLimitIsRefusedAndOneAtTheLimitIsTaken) {
    const QString path = kFolder + u'/' + fileName("big");
    files->addFile(path, pictureFile(sourceFormat(row())));
    // One byte over 52428800 (50.00 MB) is refused before any field is written. Exactly 52428800
    // is accepted.
    dialog->answer(path, 52428801);
    runToEnd(controller->pickImage());
    EXPECT_EQ(controller->fileName.peek(), QString());
    EXPECT_EQ(controller->selectedPath.peek(), QString());

    dialog->answer(path, 52428800);
    runToEnd(controller->pickImage());
    EXPECT_EQ(controller->selectedPath.peek(), path);
}

TEST_P(PickingTest, OnlyOneDialogAtATime) {
    Picked file = offer(fileName("one"), pictureFile(sourceFormat(row())));
    // While held, the first pick stays inside its dialog, so the second pick returns at once and
    // the dialog is opened only once.
    dialog->hold();
    QCoro::Task<> first = controller->pickImage();
    runToEnd(controller->pickImage());  // ends at once: a dialog is open
    EXPECT_EQ(dialog->opened(), 1);
    dialog->release();
    runToEnd(std::move(first));
    EXPECT_EQ(controller->selectedPath.peek(), file.path);
}

// A first pick still reading its file for the picture's size while a second pick runs through.
TEST_P(PickingTest, AnEarlierPickStillReadingWritesNothingOnceALaterOneHasAcceptedItsFile) {
    const struct {
        const char* what;
        bool secondAccepted;
    } cases[] = {{"a second file accepted", true}, {"the second dialog cancelled", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        controller->reset();
        Picked large = offer(fileName("large"), pictureFile(sourceFormat(row()), 64, 48));
        large.type = sizeText(64, 48);
        // Reading the large file waits until release(). waitUntil makes sure the first pick is
        // stuck on that read before the second pick starts.
        files->hold(large.path);
        QCoro::Task<> first = controller->pickImage();
        ASSERT_TRUE(waitUntil([this] { return files->waiting() == 1; }));

        Picked small = offer(fileName("small"), pictureFile(sourceFormat(row()), 12, 8));
        small.type = sizeText(12, 8);
        if (!c.secondAccepted) dialog->cancel();
        runToEnd(controller->pickImage());
        // The held read finishes only after the second pick is done. The first pick must then
        // write nothing if the second accepted its file.
        files->release();
        runToEnd(std::move(first));

        // When the second dialog was cancelled, the first pick is expected to fill in the large
        // file's details.
        const Picked& shown = c.secondAccepted ? small : large;
        // The TIFF rows' pick empties the selection before its dialog opens, cancelled or not.
        const bool emptied = !c.secondAccepted && row().pickSteps.front() == PickStep::Empty;
        EXPECT_EQ(controller->selectedPath.peek(), emptied ? QString() : shown.path);
        EXPECT_EQ(controller->fileName.peek(), shown.name);
        EXPECT_EQ(controller->fileSize.peek(), shown.size);
        EXPECT_EQ(controller->fileType.peek(), shown.type);
        if (row().pickSteps.back() == PickStep::Convert) {
            // They also convert what is selected once their details are filled, and only that.
            if (emptied) {
                EXPECT_FALSE(controller->convertedBytes.peek());
            } else {
                ASSERT_TRUE(controller->convertedBytes.peek());
                // The result must equal what the row's worker makes from the shown file's bytes.
                EXPECT_EQ(*controller->convertedBytes.peek(),
                          *row().worker(files->files().at(shown.path).bytes));
            }
        }
    }
}

TEST_P(PickingTest, DamagedPictureEndsThePickBeforeTheType) {
    startingFields();
    imaging::Bytes damaged = pictureFile(sourceFormat(row()));
    // Half the file is kept. PNG and JPG files are cut further, to 40 bytes.
    damaged.resize(damaged.size() / 2);
    if (sourceFormat(row()) == u"png" || sourceFormat(row()) == u"jpg")
        damaged.resize(40);  // cut inside the picture's header data
    Picked file = offer(fileName("damaged"), std::move(damaged));
    testing::internal::CaptureStdout();
    runToEnd(controller->pickImage());
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(controller->selectedPath.peek(), file.path);
    EXPECT_EQ(controller->fileSize.peek(), file.size);
    // The path and size are written before the picture is read, and the type keeps its earlier
    // value.
    EXPECT_EQ(controller->fileType.peek(), QStringLiteral("earlier"));
    EXPECT_FALSE(controller->isConverting.peek());
    if (row().id == ImageRow::PngToJpg)
        EXPECT_NE(console.find("pickImage Error: "), std::string::npos) << console;
    else
        EXPECT_EQ(console, "");
}

TEST_P(PickingTest, FileGoneBetweenTheDialogAndTheReadEndsThePick) {
    Picked file = offer(fileName("gone"), pictureFile(sourceFormat(row())));
    // Removed after the dialog was given the path, so the dialog still offers it.
    files->remove(file.path);
    runToEnd(controller->pickImage());
    // Whatever ran before the first read stays; nothing after it.
    EXPECT_EQ(controller->dateTaken.peek(), QString());
    EXPECT_EQ(controller->fileType.peek(), QString());
}

INSTANTIATE_TEST_SUITE_P(Rows, PickingTest, testing::Range(0, kImageRowCount), imageRowName);

TEST(FormatFileSize, WritesTwoDecimalsAndTheUnit) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {-5, "0 B"},
        {0, "0 B"},
        {1, "1.00 B"},
        {1023, "1023.00 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {52428800, "50.00 MB"},
        {52428801, "50.00 MB"},
        {qint64(1) << 30, "1.00 GB"},
        {qint64(1) << 40, "1.00 TB"},
        {qint64(1) << 50, "1024.00 TB"},  // the unit list ends at TB
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageConverterController::formatFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

}  // namespace
