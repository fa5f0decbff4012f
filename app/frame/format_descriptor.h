#pragma once

#include <QString>

namespace morphello {

// The format text of the "File required" dialog: "JPG" or "JPEG" gives "JPEG (.jpg or .jpeg)", "GIF"
// or "JIF" "GIF (.gif)", and so on for BMP, HEIC, ICO, PNG, TIFF, WEBP and PDF, whatever the letter
// case; any other word W gives "W (.W)" as written. Pure, any thread.
QString formatDescriptor(const QString& label);

}  // namespace morphello
