#include "frame/converter_catalogue.h"

#include "frame/pdf_converter_pages.h"

namespace morphello {

namespace {

CatalogueRow row(const char* title, const char* icon, PageFactory makePage = {}) {
    return {QString::fromLatin1(title), QStringLiteral("assets/svg/%1.svg").arg(QLatin1String(icon)),
            std::move(makePage)};
}

template <class P>
PageFactory page() {
    return [] { return std::make_shared<P>(); };
}

}  // namespace

// The file names keep the catalogue's own spellings (BPM for BMP in four of them).
Catalogue converterCatalogue() {
    return {
        {
            row("PNG To JPG", "PNGTOJPG"),   row("JPG To PNG", "JPGTOPNG"),   row("JPG TO WEBP", "JPGTOWEBP"),
            row("BMP TO PNG", "BPMTOPNG"),   row("PNG TO BMP", "PNGTOBPM"),   row("JPG TO BMP", "JPGTOBPM"),
            row("BMP TO JPG", "BPMTOJPG"),   row("TIFF TO PNG", "TIFFTOPNG"), row("TIFF TO JPG", "TIFFTOJPG"),
            row("PNG To TIFF", "PNGTOTIFF"), row("JPG To TIFF", "JPGTOTIFF"), row("PNG To GIF", "PNGTOGIF"),
            row("JPG To GIF", "JPGTOGIF"),   row("GIF TO PNG", "GIFTOPNG"),   row("GIF TO JPG", "GIFTOJPG"),
            row("ICO TO PNG", "ICOTOPNG"),   row("ICO TO JPG", "ICOTOJPG"),   row("PNG TO ICO", "PNGTOICO"),
            row("GIF TO ICO", "GIFTOICO"),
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
