/*
 * Maps a format word to its descriptor text: the word is upper-cased by Latin-1 rules, compared
 * exactly with each table word in order, and the first match's text is returned.
 */
#include "frame/format_descriptor.h"

namespace morphello {

namespace {

struct Descriptor {
    const char* word;
    const char* text;
};

constexpr Descriptor descriptors[] = {
    {"JPG", "JPEG (.jpg or .jpeg)"},
    {"JPEG", "JPEG (.jpg or .jpeg)"},
    {"GIF", "GIF (.gif)"},
    {"JIF", "GIF (.gif)"},
    {"BMP", "BMP (.bmp)"},
    {"HEIC", "HEIC (.heic)"},
    {"ICO", "ICO (.ico)"},
    {"PNG", "PNG (.png)"},
    {"TIFF", "TIFF (.tif or .tiff)"},
    {"WEBP", "WEBP (.webp)"},
    {"PDF", "PDF (.pdf)"},
};

// Upper case by the Latin-1 rules only: a-z, and the letters of U+00E0..U+00FE but the division sign.
QString latin1Upper(const QString& word) {
    QString upper = word;
    for (QChar& c : upper) {
        const char16_t u = c.unicode();
        // These letters sit 0x20 above their capitals, e.g. 'e' (0x65) becomes 'E' (0x45); any
        // other character, 0xFF included, stays as it is.
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = QChar(char16_t(u - 0x20));
    }
    return upper;
}

}  // namespace

QString formatDescriptor(const QString& label) {
    const QString upper = latin1Upper(label);
    for (const Descriptor& descriptor : descriptors) {
        if (upper == QLatin1String(descriptor.word)) return QString::fromLatin1(descriptor.text);
    }
    // E.g. "avif" gives "avif (.avif)", in the case it was given.
    return label + " (." + label + ")";
}

}  // namespace morphello
