/*
 * Checks the converter catalogue and two pure helpers used to show it. kRows lists all 24 rows,
 * image converters first and then PDF converters, each with its stored title, its icon file stem,
 * and the text its card shows. One test compares converterCatalogue() with that table and checks
 * that every icon file exists in the source tree. cardTitle is tested on every row and on edge
 * cases. converterGridLayout is checked at the width boundaries where the column count, spacing,
 * icon size and aspect ratio change.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "frame/card_title.h"
#include "frame/converter_catalogue.h"
#include "frame/converter_grid_layout.h"

using namespace morphello;

namespace {

// One catalogue row: the title as stored, the stem of its SVG under assets/svg, and the title as
// cardTitle shows it.
struct Row {
    const char* title;
    const char* icon;
    const char* shown;
};

// The whole catalogue in table order, with what each card shows.
const Row kRows[] = {
    {"PNG To JPG", "PNGTOJPG", "PNG to JPG"},    {"JPG To PNG", "JPGTOPNG", "JPG to PNG"},
    {"JPG TO WEBP", "JPGTOWEBP", "JPG to WEBP"}, {"BMP TO PNG", "BPMTOPNG", "BMP to PNG"},
    {"PNG TO BMP", "PNGTOBPM", "PNG to BMP"},    {"JPG TO BMP", "JPGTOBPM", "JPG to BMP"},
    {"BMP TO JPG", "BPMTOJPG", "BMP to JPG"},    {"TIFF TO PNG", "TIFFTOPNG", "TIFF to PNG"},
    {"TIFF TO JPG", "TIFFTOJPG", "TIFF to JPG"}, {"PNG To TIFF", "PNGTOTIFF", "PNG to TIFF"},
    {"JPG To TIFF", "JPGTOTIFF", "JPG to TIFF"}, {"PNG To GIF", "PNGTOGIF", "PNG to GIF"},
    {"JPG To GIF", "JPGTOGIF", "JPG to GIF"},    {"GIF TO PNG", "GIFTOPNG", "GIF to PNG"},
    {"GIF TO JPG", "GIFTOJPG", "GIF to JPG"},    {"ICO TO PNG", "ICOTOPNG", "ICO to PNG"},
    {"ICO TO JPG", "ICOTOJPG", "ICO to JPG"},    {"PNG TO ICO", "PNGTOICO", "PNG to ICO"},
    {"GIF TO ICO", "GIFTOICO", "GIF to ICO"},    {"PDF To PNG", "PDFTOPNG", "PDF to PNG"},
    {"PDF To JPG", "PDFTOJPG", "PDF to JPG"},    {"PDF To GIF", "PDFTOGIF", "PDF to GIF"},
    {"PDF To TIFF", "PDFTOTIFF", "PDF to TIFF"}, {"PDF To BMP", "PDFTOBMP", "PDF to BMP"},
};

TEST(Catalogue, HoldsTheRowsInTableOrderWithTheirIcons) {
    const Catalogue catalogue = converterCatalogue();
    // 19 image rows plus 5 PDF rows make the 24 entries of kRows, so the indexing below stays in
    // range.
    ASSERT_EQ(catalogue.imageConverters.size(), 19u);
    ASSERT_EQ(catalogue.pdfConverters.size(), 5u);
    std::vector<CatalogueRow> all = catalogue.imageConverters;
    // Joins the two halves, image rows first, which is the order kRows is written in.
    all.insert(all.end(), catalogue.pdfConverters.begin(), catalogue.pdfConverters.end());
    for (size_t i = 0; i < all.size(); ++i) {
        // Traces a 1-based row number, so a failure at "row 20" is the first PDF row.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(all[i].title, QString::fromLatin1(kRows[i].title));
        // The icon path is relative to the source root, for example "assets/svg/PNGTOJPG.svg" for
        // row 1.
        EXPECT_EQ(all[i].iconAsset, QStringLiteral("assets/svg/%1.svg").arg(QLatin1String(kRows[i].icon)));
        // makePage is a std::function, so the cast is true only when a page factory was set.
        EXPECT_TRUE(bool(all[i].makePage));  // every row has its page
    }
}

TEST(Catalogue, EveryIconAssetExistsInTheSourceTree) {
    const Catalogue catalogue = converterCatalogue();
    // Walks both halves of the catalogue without copying them into one list.
    for (const auto* half : {&catalogue.imageConverters, &catalogue.pdfConverters})
        for (const CatalogueRow& row : *half)
            EXPECT_TRUE(QFile::exists(QStringLiteral(MORPH_SOURCE_DIR "/") + row.iconAsset))
                << row.iconAsset.toStdString();
}

// Each stored title must come out with its connecting word lower-cased and everything else kept,
// for example "JPG TO WEBP" becomes "JPG to WEBP".
TEST(CardTitle, EveryRowReadsSourceToTarget) {
    for (const Row& row : kRows)
        EXPECT_EQ(cardTitle(QString::fromLatin1(row.title)), QString::fromLatin1(row.shown)) << row.title;
}

// The first whole word "to" is lower-cased whatever its case ("tO" becomes "to"). Later ones stay
// as they are ("TO TO TO" becomes "to TO TO"). Words that only contain the letters, such as
// "TOTAL" or "PHOTO", are left alone, and the empty string stays empty.
TEST(CardTitle, ReplacesOnlyTheFirstWholeWord) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"PNG tO JPG", "PNG to JPG"},
        {"TO TO TO", "to TO TO"},
        {"TOTAL TO JPG", "TOTAL to JPG"},  // "TOTAL" is not the word "to"
        {"PHOTO", "PHOTO"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardTitle(QString::fromLatin1(c.stored)), QString::fromLatin1(c.shown)) << c.stored;
}

// By this table, widths from 900 up give 5 columns, 12 spacing, 68 icons and a 1.45 ratio. Widths
// from 560 up to just under 900 give 4 columns with the same sizes. Anything below 560, down to 0,
// gives 3 columns, 8 spacing, 48 icons and a 1.05 ratio.
TEST(ConverterGridLayout, FollowsTheWidthTable) {
    const struct {
        double width;
        int columns;
        double spacing;
        double icon;
        double aspect;
    } cases[] = {
        {1096, 5, 12, 68, 1.45}, {900, 5, 12, 68, 1.45}, {899.5, 4, 12, 68, 1.45},
        {560, 4, 12, 68, 1.45},  {559, 3, 8, 48, 1.05},  {0, 3, 8, 48, 1.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const ConverterGridLayout layout = converterGridLayout(c.width);
        EXPECT_EQ(layout.columns, c.columns);
        // Exact equality on doubles: the layout must return these literal values, not computed
        // near-misses.
        EXPECT_EQ(layout.spacing, c.spacing);
        EXPECT_EQ(layout.iconSize, c.icon);
        EXPECT_EQ(layout.aspectRatio, c.aspect);
    }
}

}  // namespace
