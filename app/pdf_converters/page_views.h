#pragma once

#include <map>
#include <optional>

#include <QAbstractButton>
#include <QImage>
#include <QString>

#include "state/rx_list.h"
#include "ui/card.h"

class QLabel;
namespace ui {
class GalleryView;
}

// The page-image views of the PDF rows. They only read the files the conversion wrote, each picture
// decoded in a worker by the page-picture loader at the size it is shown and kept only while its
// view lives. UI thread.

// The first-page image of the picked PDF: a raised card at most 190 x 240 with the image at its own
// aspect ratio and a "PDF" badge; with no image, a PDF-document icon alone.
QWidget* buildPdfPageThumbnail(std::optional<QString> imageFile);

// The card of the thumbnail: it shows itself once its picture is decoded; when the file does not
// decode, the PDF-document icon shows in its place.
class PdfPageThumbnail : public ui::Card {
    Q_OBJECT
public:
    explicit PdfPageThumbnail(QString imageFile, QWidget* parent = nullptr);

private:
    void showPicture(QImage picture);
};

// One cell of the results grid: the page image scaled down to fit (never enlarged) and centred in a
// thin-bordered rounded box, with its list position + 1 on a badge at the top right. A button for
// assistive technology ("Page n"), pressed by a tap, Enter or Space. Its picture is asked for at the
// cell's size once it has one; destroying the cell drops it, or its load if still running.
class PageCell : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        bool whiteBackground = false;
        bool brokenImageIcon = false;  // an icon where the image cannot be decoded
    };
    PageCell(QString imageFile, int index, Look look, QWidget* parent = nullptr);

    // The picture as decoded for the cell (null while it loads, and when it does not decode).
    const QImage& picture() const { return m_image; }
    // Whether the file was found not to decode.
    bool failed() const { return m_failed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_file;
    QImage m_image;
    bool m_failed = false;
    QSize m_requested;
    int m_index;
    Look m_look;
};

// The gallery of converted pages: "Current Image n" and "Total m" in the title bar, the pages one at a
// time with swiping and zooming. It holds the controller's list of pages itself and reads it when it
// builds, that is when it opens and on every page change, so that entries added or removed meanwhile
// show then. Opened from a cell; its back arrow or Escape closes it. It opens with the keyboard focus
// on the pages, which the arrows, Page Up/Down, + and - page and zoom. At most the current page and
// its two neighbours are decoded.
class PageGalleryPage : public QWidget {
    Q_OBJECT
public:
    // `pages` must outlive the gallery (a controller's: controllers outlive their pages).
    PageGalleryPage(const state::RxList<QString>& pages, int initialIndex, QWidget* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    // Back to the converter page.
    void closeGallery();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void requestPicture(int index, QSize box);
    void releasePicture(int index);

    const state::RxList<QString>& m_pages;
    QList<QString> m_files;  // `pages` as read at the last build
    int m_currentIndex;
    QLabel* m_title;
    QLabel* m_total;
    ui::GalleryView* m_gallery = nullptr;
    std::map<int, QObject*> m_loads;  // the running load of each page, whose end hands its picture over
};
