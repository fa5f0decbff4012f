/*
 * Checks the code's image converter row table against kWritten, a hand-written copy of every row,
 * and checks that each row points at its own worker. The first test walks both tables by index. It
 * turns each row's enums and lists back into the written spellings, such as step letters or "W x
 * H", so that one string comparison shows any slip. The second test looks up each row's worker by
 * name, in row order, and compares it with the pointer stored in the row.
 */
#include "image_converters/image_converter_row.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace morphello;

namespace {

// The member tables as they are written for people: letters for the steps, words for the rest. The
// row table of the code is checked against these, so a slip in either shows.
struct WrittenRow {
    // Compared with the row's title exactly, so the differing capitalisation of "To" and "TO"
    // across rows is part of what is checked.
    const char* title;
    // Space-separated list; "tiff tif TIFF TIF" becomes four separate extensions through list().
    const char* extensions;
    // An empty string becomes an empty QStringList, because list() skips empty parts.
    const char* suffixes;
    // Step letters separated by single spaces, in the order the row runs them; letters() produces
    // the same spelling from the row's PickStep vector.
    const char* steps;
    const char* form;
    const char* fallback;  // nullptr: none
    const char* extension;
    const char* download;  // "validates" or "standard"
    const char* save;      // "standard", "immediate", "path after", "File Path before"
    bool reportsFailures;
    const char* words;   // title bar source > target, select label
    const char* button;  // target / source of the convert button
    const char* key;     // "none", "after", "before"
    bool pageStacksChip;
    const char* preview;  // "standard", "tiff icon", "tiff text"
    bool placeholderAwaits;
};

// Entry i must describe row i, since the test checks row.id == i and compares by position.
const WrittenRow kWritten[] = {
    {"PNG To JPG", "png", "", "P SP PN Z D CR T LN", "W x H", "PNG", ".jpg", "standard", "standard", false,
     "PNG>JPG Select Png File", "JPG/PNG", "after", false, "standard", false},
    {"JPG To PNG", "jpg", ".jpg", "P X D S N Z T", "(WxH)", "PNG", ".png", "standard", "standard", false,
     "JPG>PNG Select Jpg File", "PNG/JPG", "after", false, "standard", false},
    {"JPG TO WEBP", "jpg", ".jpg", "P X D S N Z T", "(WxH)", "JGP", ".webp", "validates", "standard", false,
     "JPG>WEBP Select Jpg File", "WEBP/JPG", "after", false, "standard", false},
    {"BMP TO PNG", "bmp", ".bmp", "P X S D S N Z T", "(WxH)", nullptr, ".png", "validates", "standard", false,
     "BMP>PNG Select Bmp File", "PNG/BMP", "before", true, "standard", false},
    {"PNG TO BMP", "png", ".png", "P X S D N Z T", "(WxH)", "BMP", ".bmp", "standard", "immediate", false,
     "PNG>BMP Select Png File", "BMP/PNG", "none", false, "standard", false},
    {"JPG TO BMP", "jpg", ".jpg", "P X S D S N Z T", "(WxH)", nullptr, ".bmp", "standard", "standard", false,
     "JPG>BMP Select Jpg File", "BMP/JPG", "none", false, "standard", false},
    {"BMP TO JPG", "bmp", ".bmp", "P L X S N Z D T", "W x H", "JPG", ".jpg", "standard", "standard", false,
     "BMP>JPG Select Bmp File", "JPG/BMP", "none", false, "standard", true},
    {"TIFF TO PNG", "tiff tif TIFF TIF", ".tiff .tif", "E P X S D N Z T K", "(WxH)", nullptr, ".png",
     "standard", "path after", false, "TIFF>PNG Select Tiff File", "PNG/TIFF", "after", false, "tiff icon",
     false},
    {"TIFF TO JPG", "tiff tif TIFF TIF", ".tiff .tif", "E P X S D N Z T K", "(WxH)", nullptr, ".jpg",
     "standard", "standard", false, "TIFF>JPG Select Tiff File", "JPG/TIFF", "after", false, "tiff text",
     false},
    {"PNG To TIFF", "png", ".png", "P X S D S N Z T", "W x H", "PNG", ".tiff", "standard", "File Path before",
     false, "PNG>TIFF Select Png File", "TIFF/PNG", "after", false, "standard", false},
    {"JPG To TIFF", "jpg", ".jpg", "P X S D S N Z T", "W x H", "PNG", ".tiff", "standard", "standard", false,
     "JPG>TIFF Select Jpg File", "TIFF/JPG", "after", false, "standard", false},
    {"PNG To GIF", "png", ".png", "P X S D S N Z T", "W x H", "PNG", ".gif", "standard", "File Path before",
     false, "PNG>GIF Select Png File", "GIF/PNG", "after", false, "standard", false},
    {"JPG To GIF", "jpg", ".jpg", "P X S D S N Z T", "W x H", "JPG", ".gif", "validates", "standard", false,
     "JPG>GIF Select Jpg File", "GIF/JPG", "after", false, "standard", false},
    {"GIF TO PNG", "gif", ".gif", "P X S D N Z T", "(WxH)", nullptr, ".png", "standard", "standard", false,
     "GIF>PNG Select Gif File", "PNG/GIF", "after", false, "standard", false},
    {"GIF TO JPG", "gif", ".gif", "P X S D S N Z T", "W x H", "GIF", ".jpg", "standard", "standard", false,
     "GIF>JPG Select Gif File", "JPG/Jif", "after", false, "standard", false},
    {"ICO TO PNG", "ico", ".ico", "P X S D S N Z T S", "W x H", "ico", ".png", "standard", "standard", false,
     "ICO>PNG Select Ico File", "PNG/ICO", "after", false, "standard", false},
    {"ICO TO JPG", "ico", ".ico", "P X D S N Z T S", "W x H", "ico", ".jpg", "standard", "standard", false,
     "ICO>JPG Select Ico File", "JPG/ICO", "after", false, "standard", false},
    {"PNG TO ICO", "png", ".png", "P X S D S N Z T", "W x H", "PNG", ".ico", "standard", "standard", true,
     "PNG>ICO Select Png File", "ICO/PNG", "after", true, "standard", false},
    {"GIF TO ICO", "gif", ".gif", "P X S D S N Z T", "(WxH)", nullptr, ".ico", "standard", "standard", false,
     "GIF>ICO Select Gif File", "ICO/GIF", "after", false, "standard", false},
};

// Builds the written form of a step list, e.g. {Pick, SuffixTest, Date} gives "P X D".
QString letters(const std::vector<PickStep>& steps) {
    // names.at throws std::out_of_range for a step missing here, so a new PickStep fails the test
    // until it gets a letter.
    static const std::map<PickStep, const char*> names{
        {PickStep::Empty, "E"},      {PickStep::Pick, "P"},         {PickStep::Length, "L"},
        {PickStep::SuffixTest, "X"}, {PickStep::Select, "S"},       {PickStep::SelectPath, "SP"},
        {PickStep::Names, "N"},      {PickStep::PickedNames, "PN"}, {PickStep::Size, "Z"},
        {PickStep::Date, "D"},       {PickStep::ClearResult, "CR"}, {PickStep::Type, "T"},
        {PickStep::LogNames, "LN"},  {PickStep::Convert, "K"},
    };
    QStringList out;
    for (PickStep step : steps) out << QString::fromLatin1(names.at(step));
    // The separator is a single space, matching the spacing in kWritten's steps strings.
    return out.join(u' ');
}

QString words(const char* text) {
    return QString::fromLatin1(text);
}

// Qt::SkipEmptyParts makes "" give an empty list and ignores doubled spaces.
QStringList list(const char* text) {
    return words(text).split(u' ', Qt::SkipEmptyParts);
}

TEST(ImageConverterRows, MatchTheWrittenMemberTables) {
    // ASSERT rather than EXPECT, so a count mismatch stops the test before either table is indexed
    // past its end.
    ASSERT_EQ(std::size(kWritten), size_t(kImageRowCount));
    for (int i = 0; i < kImageRowCount; ++i) {
        const WrittenRow& written = kWritten[i];
        const ImageConverterRow& row = imageConverterRows()[i];
        // Names the row in every failure message from this iteration.
        SCOPED_TRACE(written.title);
        EXPECT_EQ(static_cast<int>(row.id), i);
        EXPECT_EQ(row.title, words(written.title));
        EXPECT_EQ(row.extensions, list(written.extensions));
        EXPECT_EQ(row.suffixes, list(written.suffixes));
        EXPECT_EQ(letters(row.pickSteps), words(written.steps));
        // Only SizeForm::Spaced maps to "W x H"; any other value reads as "(WxH)".
        EXPECT_EQ(row.sizeForm == SizeForm::Spaced ? "W x H" : "(WxH)", std::string(written.form));
        // A nullptr fallback in the written table must match an empty optional, not an empty
        // string.
        EXPECT_EQ(row.fallbackType,
                  written.fallback ? std::optional<QString>(words(written.fallback)) : std::nullopt);
        // Only row 0 logs pick errors, so this member is checked by index rather than by a column
        // of kWritten.
        EXPECT_EQ(row.logsPickErrors, i == 0);
        EXPECT_EQ(row.outputExtension, words(written.extension));
        // Any download word other than "validates" means false.
        EXPECT_EQ(row.downloadValidatesForm, std::string(written.download) == "validates");
        // saves.at throws for a spelling not listed here, so a typo in kWritten fails the test
        // instead of passing silently.
        const std::map<std::string, SaveForm> saves{{"standard", SaveForm::Standard},
                                                    {"immediate", SaveForm::Immediate},
                                                    {"path after", SaveForm::LogPathAfterSave},
                                                    {"File Path before", SaveForm::LogFilePathBefore}};
        EXPECT_EQ(row.saveForm, saves.at(written.save));
        EXPECT_EQ(row.reportsConversionFailures, written.reportsFailures);
        // Only the first two rows keep page state.
        EXPECT_EQ(row.hasPageState, i < 2);
        // Rebuilds the written words from three members; the first row gives "PNG" + '>' + "JPG" +
        // ' ' + "Select Png File".
        EXPECT_EQ(row.sourceWord + u'>' + row.targetWord + u' ' + row.selectLabel, words(written.words));
        // Button text is the target word, a slash, then buttonSource, e.g. "JPG/PNG".
        EXPECT_EQ(row.targetWord + u'/' + row.buttonSource, words(written.button));
        const std::map<std::string, FormKeyPlace> keys{{"none", FormKeyPlace::None},
                                                       {"after", FormKeyPlace::AfterController},
                                                       {"before", FormKeyPlace::BeforeController}};
        EXPECT_EQ(row.formKey, keys.at(written.key));
        EXPECT_EQ(row.pageStacksChip, written.pageStacksChip);
        const std::map<std::string, PreviewForm> previews{{"standard", PreviewForm::Standard},
                                                          {"tiff icon", PreviewForm::TiffWithIcon},
                                                          {"tiff text", PreviewForm::TiffText}};
        EXPECT_EQ(row.previewForm, previews.at(written.preview));
        // Only AwaitPreviewTap counts as awaiting, so every other PlaceholderTap value must pair
        // with false.
        EXPECT_EQ(row.placeholderTap == PlaceholderTap::AwaitPreviewTap, written.placeholderAwaits);
    }
}

// Each row's worker must be the function registered under its own name.
TEST(ImageConverterRows, EveryRowHasItsOwnWorker) {
    // The names must stay in row order, because entry i is compared with row i.
    const char* names[] = {"convertPngToJpg",  "convertJpgToPng",  "convertJpgToWebp", "convertBmpToPng",
                           "convertPngToBmp",  "convertJpgToBmp",  "convertBmpToJpg",  "convertTiffToPng",
                           "convertTiffToJpg", "convertPngToTiff", "convertJpgToTiff", "convertPngToGif",
                           "convertJpgToGif",  "convertGifToPng",  "convertGifToJpg",  "convertIcoToPng",
                           "convertIcoToJpg",  "convertPngToIco",  "convertGifToIco"};
    // Compares the worker found by name with the one stored in the row; the streamed name labels a
    // failure.
    for (int i = 0; i < kImageRowCount; ++i)
        EXPECT_EQ(imageConverterRows()[i].worker, findImageWorker(names[i])) << names[i];
}

}  // namespace
