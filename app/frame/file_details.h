#pragma once

#include <QString>

namespace morphello {

// The five texts that describe a picked file, as the converter controllers fill them and the details
// chip and table show them.
struct FileDetails {
    QString fileName{};   // without its folder
    QString fileSize{};   // formatFileSize's text
    QString fileType{};   // the picture's size, or a fallback word
    QString extension{};  // the text after the path's last "."
    QString dateTaken{};  // the modification time, "EEEE, MMMM d, yyyy hh:mm a" in en_US

    bool operator==(const FileDetails&) const = default;
};

}  // namespace morphello
