/*
 * Builds the application's catalogue as two lists, image conversions then PDF conversions. Each
 * row pairs a display title, an SVG icon path made from an icon name, and a factory that makes the
 * row's page object. Image rows get their page from makeImageConverterPage with a row id. PDF rows
 * construct a page class directly through a templated factory. Titles and icon names are kept
 * exactly as written, so letter case differs between rows.
 */
#include "frame/converter_catalogue.h"

#include "frame/pdf_converter_pages.h"
#include "image_converters/image_converter_page.h"
#include "image_converters/image_converter_row.h"

namespace morphello {

namespace {

// The title is read as Latin-1, and the icon name is put into "assets/svg/%1.svg", so "PNGTOJPG"
// gives "assets/svg/PNGTOJPG.svg". The factory is moved into the row and is not called here.
CatalogueRow row(const char* title, const char* icon, PageFactory makePage) {
    return {QString::fromLatin1(title), QStringLiteral("assets/svg/%1.svg").arg(QLatin1String(icon)),
            std::move(makePage)};
}

// An image row: its page object is made with the row (the seventeen pages without a page state
// register their controllers then).
CatalogueRow imageRow(const char* title, const char* icon, ImageRow id) {
    // The id is captured by value, so every call of this factory asks for a page for that same
    // row.
    return row(title, icon, [id] { return makeImageConverterPage(id); });
}

// Each call of the returned factory makes a new shared P. P must be default-constructible and
// convertible to a shared_ptr of Page.
template <class P>
PageFactory page() {
    return [] { return std::make_shared<P>(); };
}

}  // namespace

// The file names keep the catalogue's own spellings (BPM for BMP in four of them).
Catalogue converterCatalogue() {
    // The first braced list fills imageConverters and the second fills pdfConverters, in member
    // order. Within each list, the order written here is the order of the rows.
    return {
        {
            imageRow("PNG To JPG", "PNGTOJPG", ImageRow::PngToJpg),
            imageRow("JPG To PNG", "JPGTOPNG", ImageRow::JpgToPng),
            imageRow("JPG TO WEBP", "JPGTOWEBP", ImageRow::JpgToWebp),
            imageRow("BMP TO PNG", "BPMTOPNG", ImageRow::BmpToPng),
            imageRow("PNG TO BMP", "PNGTOBPM", ImageRow::PngToBmp),
            imageRow("JPG TO BMP", "JPGTOBPM", ImageRow::JpgToBmp),
            imageRow("BMP TO JPG", "BPMTOJPG", ImageRow::BmpToJpg),
            imageRow("TIFF TO PNG", "TIFFTOPNG", ImageRow::TiffToPng),
            imageRow("TIFF TO JPG", "TIFFTOJPG", ImageRow::TiffToJpg),
            imageRow("PNG To TIFF", "PNGTOTIFF", ImageRow::PngToTiff),
            imageRow("JPG To TIFF", "JPGTOTIFF", ImageRow::JpgToTiff),
            imageRow("PNG To GIF", "PNGTOGIF", ImageRow::PngToGif),
            imageRow("JPG To GIF", "JPGTOGIF", ImageRow::JpgToGif),
            imageRow("GIF TO PNG", "GIFTOPNG", ImageRow::GifToPng),
            imageRow("GIF TO JPG", "GIFTOJPG", ImageRow::GifToJpg),
            imageRow("ICO TO PNG", "ICOTOPNG", ImageRow::IcoToPng),
            imageRow("ICO TO JPG", "ICOTOJPG", ImageRow::IcoToJpg),
            imageRow("PNG TO ICO", "PNGTOICO", ImageRow::PngToIco),
            imageRow("GIF TO ICO", "GIFTOICO", ImageRow::GifToIco),
        },
        {
            row("PDF To PNG", "PDFTOPNG", page<PdfToPngPage>()),
            row("PDF To JPG", "PDFTOJPG", page<PdfToJpgPage>()),
            row("PDF To GIF", "PDFTOGIF", page<PdfToGifPage>()),
            row("PDF To TIFF", "PDFTOTIFF", page<PdfToTiffPage>()),
            row("PDF To BMP", "PDFTOBMP", page<PdfToBmpPage>()),
        },
    };
}

}  // namespace morphello
