#pragma once

#include <optional>

#include <QString>

#include "imaging/codecs.h"
#include "services/pdf_rasterizer.h"

// The five PDF rows differ only in these values; one controller and one page serve them all.
using PageWorker = std::optional<imaging::Bytes> (*)(imaging::Bytes page);

enum class ZipWriter { InMemory, Streaming };
// What a save does with a page file that is not there, or that is empty.
enum class MissingPage { LogAndSkip, Skip, Fail };
enum class EmptyPage { LogAndSkip, Store };
// How a save reports an error other than the ones of the table.
enum class SaveErrorReport { LogAndShowText, ShowFixedText, ShowPrefixedText };
// What the back button forgets besides the results.
enum class BackReset { Preview, PathAndPreview, PickedAndPreview };

struct PdfRow {
    const char* targetWord;  // "PNG", ..., shown in the title and on the convert button

    // Converting.
    services::RenderFormat renderFormat;
    int renderQuality;
    double scale;
    PageWorker worker;      // null: the rendered bytes are the page file
    const char* extension;  // ".png", ...
    bool pickTestIsFlag;    // the pick shows as `isPdfPicked` rather than a non-empty `pdfPath`

    // Saving.
    ZipWriter writer;
    const char* zipPrefix;
    const char* noDownloadsMessage;
    bool createsDownloads;
    MissingPage missingPage;
    EmptyPage emptyPage;
    bool logsArchive;  // the "ZIP : ", "Exists : ", "Size : " lines and the 0-byte check
    SaveErrorReport saveErrorReport;
    const char* saveErrorText;  // the fixed text or the prefix

    // Showing: a white results cell with a broken-image icon for a page it cannot decode.
    bool plainCell;

    // Leaving.
    BackReset backReset;
    bool blueDownloadButton;
};

extern const PdfRow kPdfToPngRow;
extern const PdfRow kPdfToJpgRow;
extern const PdfRow kPdfToGifRow;
extern const PdfRow kPdfToTiffRow;
extern const PdfRow kPdfToBmpRow;
