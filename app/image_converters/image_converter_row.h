#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "image_converters/image_workers.h"

// What one image row is: the values in which the 19 image conversions differ. One controller, one
// page and one set of regions read these; the named classes (PngToJpgController, BmpToJpgPage, ...)
// are thin entries over them.
namespace morphello {

// The image rows in catalogue order.
enum class ImageRow {
    PngToJpg,
    JpgToPng,
    JpgToWebp,
    BmpToPng,
    PngToBmp,
    JpgToBmp,
    BmpToJpg,
    TiffToPng,
    TiffToJpg,
    PngToTiff,
    JpgToTiff,
    PngToGif,
    JpgToGif,
    GifToPng,
    GifToJpg,
    IcoToPng,
    IcoToJpg,
    PngToIco,
    GifToIco,
};
inline constexpr int kImageRowCount = 19;

// One step of a row's pick, run in the row's order.
enum class PickStep {
    Empty,        // selectedPath := ""
    Pick,         // the open-file dialog through pickWithLimit; nothing chosen ends the pick
    Length,       // read the file's length now, for a later Size step
    SuffixTest,   // the lower-cased path must end with one of the row's suffixes, else the pick ends
    Select,       // selectedPath := path, convertedBytes := absent
    SelectPath,   // selectedPath := path alone
    Names,        // fileName and extension from the path
    PickedNames,  // fileName and extension from what the dialog reported
    Size,         // fileSize from the length (read here unless a Length step read it)
    Date,         // dateTaken from the last-modification time
    ClearResult,  // convertedBytes := absent
    Type,         // fileType from the decoded picture's size, or the row's fallback word
    LogNames,     // "Original Name: " + name and "Cached Path:   " + path on the console
    Convert,      // the row's convertImage, awaited
};

// How `fileType` writes a decoded picture's size.
enum class SizeForm {
    Spaced,         // 800 x 600
    Parenthesised,  // (800x600)
};

// What the save writes around its steps.
enum class SaveForm {
    Standard,
    Immediate,          // no wait before the save; isSaving cleared once Downloads is known
    LogPathAfterSave,   // the saved path on the console once isSaving is cleared
    LogFilePathBefore,  // "File Path" + the saved path on the console before isSaving is cleared
};

// Where the page's form key is made, if it has one.
enum class FormKeyPlace { None, AfterController, BeforeController };

// What the preview box shows once a file is selected.
enum class PreviewForm {
    Standard,      // the picked image
    TiffWithIcon,  // the converting spinner, "TIFF file loaded, but cannot preview." under a file icon, or
                   // the result
    TiffText,      // the same without the icon
};

// What a tap on the upload placeholder runs.
enum class PlaceholderTap {
    StartPick,        // pickImage, not awaited
    AwaitPreviewTap,  // onPreviewTapped, which awaits pickImage
};

struct ImageConverterRow {
    ImageRow id;
    QString title;  // the catalogue title, letter case as stored

    // Controller and picking.
    QStringList extensions;  // handed to pickWithLimit unchanged
    QStringList suffixes;    // the suffix test: the lower-cased path ends with one of these
    std::vector<PickStep> pickSteps;
    SizeForm sizeForm;
    std::optional<QString> fallbackType;  // fileType when nothing decodes; none: the text stays as it was
    bool logsPickErrors;                  // "pickImage Error: " + the error on the console

    // Converting and saving.
    ImageWorker worker;
    QString outputExtension;  // with its dot
    bool downloadValidatesForm;
    SaveForm saveForm;
    bool reportsConversionFailures;  // "Failed to process image format." / "An unexpected error occurred."

    // The page.
    bool hasPageState;
    QString sourceWord;  // title bar: source word, arrow, target word
    QString targetWord;
    QString selectLabel;
    QString buttonSource;  // the word the "File required" dialog names through formatDescriptor
    FormKeyPlace formKey;
    bool pageStacksChip;  // the page lays the chip region over the preview box itself
    PreviewForm previewForm;
    PlaceholderTap placeholderTap;
};

// The row of `id`; the table lives for the whole run.
const ImageConverterRow& imageConverterRow(ImageRow id);
// All rows in catalogue order.
const std::array<ImageConverterRow, kImageRowCount>& imageConverterRows();

}  // namespace morphello
