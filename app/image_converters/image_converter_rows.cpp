/*
 * Holds the catalogue of image converter rows: one ImageConverterRow for each ImageRow, which ties
 * a title, source format words, suffix list, pick steps and a conversion function pointer to page
 * settings. makeRows writes the table by position. imageConverterRows builds it once, checks that
 * every row sits at the index of its own id, and then returns the same static array on every call.
 * imageConverterRow reads one row by id from that array. declaredFields returns the nine
 * page-state field names in one of three arrangements chosen by FieldOrder.
 */
#include "image_converters/image_converter_row.h"

#include <stdexcept>

namespace morphello {

namespace {

using enum PickStep;
using R = ImageRow;
using S = SizeForm;
using V = SaveForm;
using K = FormKeyPlace;
using P = PreviewForm;
using T = PlaceholderTap;
using O = FieldOrder;

// One-entry lists of lowercase format words, shared by every row that takes the same source format
// instead of each row building its own.
const QStringList kPng{QStringLiteral("png")};
const QStringList kJpg{QStringLiteral("jpg")};
const QStringList kBmp{QStringLiteral("bmp")};
const QStringList kGif{QStringLiteral("gif")};
const QStringList kIco{QStringLiteral("ico")};
// TIFF alone accepts four spellings, both the long and the short form in both letter cases, where
// every other format has a single lowercase word.
const QStringList kTiff{QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("TIFF"), QStringLiteral("TIF")};
// The dotted endings shared by the two TIFF source rows; these are the only rows whose suffix list
// holds more than one entry.
const QStringList kTiffSuffixes{QStringLiteral(".tiff"), QStringLiteral(".tif")};

// Wraps one Latin-1 text as a single-entry list, e.g. suffix(".jpg") gives {".jpg"}.
QStringList suffix(const char* text) { return {QString::fromLatin1(text)}; }
// Builds a picker title from a format word, e.g. select("Png") gives "Select Png File".
QString select(const char* format) { return QStringLiteral("Select %1 File").arg(QLatin1String(format)); }
// Turns a Latin-1 literal into a QString so the long row initialisers stay short.
QString word(const char* text) { return QString::fromLatin1(text); }

// The rows in catalogue order. "PNG To JPG" tests no suffix: it takes whatever the dialog gives.
std::array<ImageConverterRow, kImageRowCount> makeRows()
{
    // An empty optional text, passed by the rows that have no text in that position instead of a
    // word.
    const std::optional<QString> none;
    // Each braced entry follows ImageConverterRow's member order, and the entries must follow
    // ImageRow's numbering, because imageConverterRows throws as soon as one row's id differs from
    // its position.
    return {{
        {R::PngToJpg, word("PNG To JPG"), O::A, kPng, {},
         {Pick, SelectPath, PickedNames, Size, Date, ClearResult, Type, LogNames}, S::Spaced, word("PNG"), true,
         &convertPngToJpg, word(".jpg"), false, V::Standard, false,
         true, word("PNG"), word("JPG"), select("Png"), word("PNG"), K::AfterController, false, P::Standard, T::StartPick},
        {R::JpgToPng, word("JPG To PNG"), O::B, kJpg, suffix(".jpg"),
         {Pick, SuffixTest, Date, Select, Names, Size, Type}, S::Parenthesised, word("PNG"), false,
         &convertJpgToPng, word(".png"), false, V::Standard, false,
         true, word("JPG"), word("PNG"), select("Jpg"), word("JPG"), K::AfterController, false, P::Standard, T::StartPick},
        {R::JpgToWebp, word("JPG TO WEBP"), O::B, kJpg, suffix(".jpg"),
         {Pick, SuffixTest, Date, Select, Names, Size, Type}, S::Parenthesised, word("JGP"), false,
         &convertJpgToWebp, word(".webp"), true, V::Standard, false,
         false, word("JPG"), word("WEBP"), select("Jpg"), word("JPG"), K::AfterController, false, P::Standard, T::StartPick},
        {R::BmpToPng, word("BMP TO PNG"), O::C, kBmp, suffix(".bmp"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type}, S::Parenthesised, none, false,
         &convertBmpToPng, word(".png"), true, V::Standard, false,
         false, word("BMP"), word("PNG"), select("Bmp"), word("BMP"), K::BeforeController, true, P::Standard, T::StartPick},
        {R::PngToBmp, word("PNG TO BMP"), O::B, kPng, suffix(".png"),
         {Pick, SuffixTest, Select, Date, Names, Size, Type}, S::Parenthesised, word("BMP"), false,
         &convertPngToBmp, word(".bmp"), false, V::Immediate, false,
         false, word("PNG"), word("BMP"), select("Png"), word("PNG"), K::None, false, P::Standard, T::StartPick},
        {R::JpgToBmp, word("JPG TO BMP"), O::A, kJpg, suffix(".jpg"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type}, S::Parenthesised, none, false,
         &convertJpgToBmp, word(".bmp"), false, V::Standard, false,
         false, word("JPG"), word("BMP"), select("Jpg"), word("JPG"), K::None, false, P::Standard, T::StartPick},
        {R::BmpToJpg, word("BMP TO JPG"), O::A, kBmp, suffix(".bmp"),
         {Pick, Length, SuffixTest, Select, Names, Size, Date, Type}, S::Spaced, word("JPG"), false,
         &convertBmpToJpg, word(".jpg"), false, V::Standard, false,
         false, word("BMP"), word("JPG"), select("Bmp"), word("BMP"), K::None, false, P::Standard, T::AwaitPreviewTap},
        {R::TiffToPng, word("TIFF TO PNG"), O::A, kTiff, kTiffSuffixes,
         {Empty, Pick, SuffixTest, Select, Date, Names, Size, Type, Convert}, S::Parenthesised, none, false,
         &convertTiffToPng, word(".png"), false, V::LogPathAfterSave, false,
         false, word("TIFF"), word("PNG"), select("Tiff"), word("TIFF"), K::AfterController, false, P::TiffWithIcon, T::StartPick},
        {R::TiffToJpg, word("TIFF TO JPG"), O::A, kTiff, kTiffSuffixes,
         {Empty, Pick, SuffixTest, Select, Date, Names, Size, Type, Convert}, S::Parenthesised, none, false,
         &convertTiffToJpg, word(".jpg"), false, V::Standard, false,
         false, word("TIFF"), word("JPG"), select("Tiff"), word("TIFF"), K::AfterController, false, P::TiffText, T::StartPick},
        {R::PngToTiff, word("PNG To TIFF"), O::B, kPng, suffix(".png"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type}, S::Spaced, word("PNG"), false,
         &convertPngToTiff, word(".tiff"), false, V::LogFilePathBefore, false,
         false, word("PNG"), word("TIFF"), select("Png"), word("PNG"), K::AfterController, false, P::Standard, T::StartPick},
        {R::JpgToTiff, word("JPG To TIFF"), O::B, kJpg, suffix(".jpg"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type}, S::Spaced, word("PNG"), false,
         &convertJpgToTiff, word(".tiff"), false, V::Standard, false,
         false, word("JPG"), word("TIFF"), select("Jpg"), word("JPG"), K::AfterController, false, P::Standard, T::StartPick},
        {R::PngToGif, word("PNG To GIF"), O::B, kPng, suffix(".png"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type}, S::Spaced, word("PNG"), false,
         &convertPngToGif, word(".gif"), false, V::LogFilePathBefore, false,
         false, word("PNG"), word("GIF"), select("Png"), word("PNG"), K::AfterController, false, P::Standard, T::StartPick},
        {R::JpgToGif, word("JPG To GIF"), O::B, kJpg, suffix(".jpg"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type}, S::Spaced, word("JPG"), false,
         &convertJpgToGif, word(".gif"), true, V::Standard, false,
         false, word("JPG"), word("GIF"), select("Jpg"), word("JPG"), K::AfterController, false, P::Standard, T::StartPick},
        {R::GifToPng, word("GIF TO PNG"), O::A, kGif, suffix(".gif"),
         {Pick, SuffixTest, Select, Date, Names, Size, Type}, S::Parenthesised, none, false,
         &convertGifToPng, word(".png"), false, V::Standard, false,
         false, word("GIF"), word("PNG"), select("Gif"), word("GIF"), K::AfterController, false, P::Standard, T::StartPick},
        {R::GifToJpg, word("GIF TO JPG"), O::A, kGif, suffix(".gif"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type}, S::Spaced, word("GIF"), false,
         &convertGifToJpg, word(".jpg"), false, V::Standard, false,
         false, word("GIF"), word("JPG"), select("Gif"), word("Jif"), K::AfterController, false, P::Standard, T::StartPick},
        {R::IcoToPng, word("ICO TO PNG"), O::A, kIco, suffix(".ico"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type, Select}, S::Spaced, word("ico"), false,
         &convertIcoToPng, word(".png"), false, V::Standard, false,
         false, word("ICO"), word("PNG"), select("Ico"), word("ICO"), K::AfterController, false, P::Standard, T::StartPick},
        {R::IcoToJpg, word("ICO TO JPG"), O::A, kIco, suffix(".ico"),
         {Pick, SuffixTest, Date, Select, Names, Size, Type, Select}, S::Spaced, word("ico"), false,
         &convertIcoToJpg, word(".jpg"), false, V::Standard, false,
         false, word("ICO"), word("JPG"), select("Ico"), word("ICO"), K::AfterController, false, P::Standard, T::StartPick},
        {R::PngToIco, word("PNG TO ICO"), O::B, kPng, suffix(".png"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type}, S::Spaced, word("PNG"), false,
         &convertPngToIco, word(".ico"), false, V::Standard, true,
         false, word("PNG"), word("ICO"), select("Png"), word("PNG"), K::AfterController, true, P::Standard, T::StartPick},
        {R::GifToIco, word("GIF TO ICO"), O::A, kGif, suffix(".gif"),
         {Pick, SuffixTest, Select, Date, Select, Names, Size, Type}, S::Parenthesised, none, false,
         &convertGifToIco, word(".ico"), false, V::Standard, false,
         false, word("GIF"), word("ICO"), select("Gif"), word("GIF"), K::AfterController, false, P::Standard, T::StartPick},
    }};
}

}  // namespace

// The table is built only on the first call, under the thread-safe initialisation of a
// function-local static. If the order check throws, the static stays unbuilt and the next call
// runs the lambda again.
const std::array<ImageConverterRow, kImageRowCount>& imageConverterRows()
{
    static const std::array<ImageConverterRow, kImageRowCount> rows = [] {
        auto made = makeRows();
        // Checks that row i has id i. For example, swapping JpgToWebp and BmpToPng would make row
        // 2 carry id 3 and throw std::logic_error before any caller sees the table.
        for (int i = 0; i < kImageRowCount; ++i)
            if (static_cast<int>(made[i].id) != i)
                throw std::logic_error("image rows out of catalogue order");
        // Returned by value into the static, so callers share the one checked array for the life
        // of the program.
        return made;
    }();
    return rows;
}

// Indexes by the enum's integer value, which the order check makes equal to the row's position.
// The id must lie in 0 to kImageRowCount - 1, as no range test is made here.
const ImageConverterRow& imageConverterRow(ImageRow id)
{
    return imageConverterRows()[static_cast<int>(id)];
}

// All three orders use the same nine names: the three-name head first, then convertedBytes, the
// four file details and dateTaken placed differently.
QStringList declaredFields(FieldOrder order)
{
    const QStringList head{QStringLiteral("selectedPath"), QStringLiteral("isConverting"), QStringLiteral("isSaving")};
    const QString bytes = QStringLiteral("convertedBytes");
    const QStringList details{QStringLiteral("fileName"), QStringLiteral("extension"), QStringLiteral("fileSize"),
                              QStringLiteral("fileType")};
    const QString date = QStringLiteral("dateTaken");
    switch (order) {
    // Order A gives selectedPath, isConverting, isSaving, convertedBytes, fileName, extension,
    // fileSize, fileType, dateTaken.
    case FieldOrder::A: return head + QStringList{bytes} + details + QStringList{date};
    // Order B moves dateTaken up beside convertedBytes, right after the head, and puts the four
    // details last.
    case FieldOrder::B: return head + QStringList{bytes, date} + details;
    // Order C puts the details straight after the head and ends with dateTaken, then
    // convertedBytes.
    case FieldOrder::C: return head + details + QStringList{date, bytes};
    }
    // Reached only for a value outside the three enumerators, which gets an empty list.
    return {};
}

}  // namespace morphello
