#include "frame/converter_catalogue.h"

namespace morphello {

namespace {

CatalogueRow row(const char* title, const char* icon) {
    return {QString::fromLatin1(title), QStringLiteral("assets/svg/%1.svg").arg(QLatin1String(icon)), {}};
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
            row("PDF To PNG", "PDFTOPNG"),
            row("PDF To JPG", "PDFTOJPG"),
            row("PDF To GIF", "PDFTOGIF"),
            row("PDF To TIFF", "PDFTOTIFF"),
            row("PDF To BMP", "PDFTOBMP"),
        },
    };
}

}  // namespace morphello
