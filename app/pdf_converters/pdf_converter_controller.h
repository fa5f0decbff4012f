#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "pdf_converters/pdf_row.h"
#include "state/controller.h"
#include "state/rx.h"
#include "state/rx_list.h"

// The controller of one PDF row: the row's observable state and its jobs. One class serves the five
// rows through their PdfRow; the per-row classes below only name it for the registry.
//
// Jobs start on the UI thread and resume there; they report through the fields and the error snack
// bar (PdfJobServices). Rendering runs in the rasteriser's helper process, page conversion,
// compression and file work in workers. Controllers outlive the pages that show them.
class PdfConverterController : public state::Controller {
    Q_OBJECT
public:
    explicit PdfConverterController(const PdfRow& row);

    const PdfRow& row() const { return m_row; }

    state::Rx<bool> isConverting{false};
    state::Rx<bool> isSaving{false};
    state::Rx<bool> isZipSaved{false};
    state::RxList<QString> pages;
    state::Rx<QString> pdfPath;          // empty: none
    state::Rx<bool> isPdfPicked{false};  // read by the rows whose pick test is a flag
    state::Rx<std::optional<QString>> previewFile;
    state::Rx<double> progress{0.0};

    // Whether a PDF is picked, as the page shows it (placeholder and convert button).
    bool pickTest() const;

    QCoro::Task<> pickPdf();
    QCoro::Task<> convertPdf();
    QCoro::Task<> saveZip();
    // The first page at its own size as a PNG file of the temporary folder, or nothing.
    QCoro::Task<std::optional<QString>> makePdfPreview(QString path);

    // The page's "Download ZIP": saves, and once the archive is written forgets the results and the
    // pick. Gives whether the archive was written (the page then shows the saved dialog).
    QCoro::Task<bool> downloadZip();
    // What the page's back button resets besides closing the page, and what leaving the screen
    // resets (both stop a running conversion).
    void resetOnBack();
    void resetOnDispose();

    // Ends a running conversion at its next page boundary: it writes no further page file and
    // touches none of the fields again. The page calls it when it leaves the screen.
    void stopConversion();

private:
    QCoro::Task<> convertPages(QString path, int run);
    // The archive's path in Downloads (the folder made when the row makes it), or nothing when there
    // is no Downloads folder (then reported).
    QCoro::Task<std::optional<QString>> zipTarget();
    // The archive written at `target` by the row's writer; false when it was refused and reported.
    QCoro::Task<bool> writeInMemory(QString target);
    QCoro::Task<bool> writeStreaming(QString target);
    void reportSaveError(const QString& text);

    // Page files and first-page images leave the temporary folder once nothing can show or save them:
    // when the results are cleared, when a conversion replaces them, when the preview is replaced.
    void clearPages();
    void setPreview(std::optional<QString> file);
    void retire(QStringList files);
    // Removes the retired files, but for those listed again (a new conversion writes the same names);
    // while a save runs it waits for its end, since the save may still read them.
    void removeRetired();

    const PdfRow& m_row;
    int m_conversionRun = 0;  // counts conversions started and stopped; a running one holds its number
    QStringList m_retired;
};

class PdfToPngController : public PdfConverterController {
    Q_OBJECT
public:
    PdfToPngController() : PdfConverterController(kPdfToPngRow) {}
};
class PdfToJpgController : public PdfConverterController {
    Q_OBJECT
public:
    PdfToJpgController() : PdfConverterController(kPdfToJpgRow) {}
};
class PdfToGifController : public PdfConverterController {
    Q_OBJECT
public:
    PdfToGifController() : PdfConverterController(kPdfToGifRow) {}
};
class PdfToTiffController : public PdfConverterController {
    Q_OBJECT
public:
    PdfToTiffController() : PdfConverterController(kPdfToTiffRow) {}
};
class PdfToBmpController : public PdfConverterController {
    Q_OBJECT
public:
    PdfToBmpController() : PdfConverterController(kPdfToBmpRow) {}
};
