#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QImage>
#include <QString>

// The page-image views of the PDF rows. They only read the files the conversion wrote. UI thread.

// The first-page image of the picked PDF: a raised card at most 190 x 240 with the image at its own
// aspect ratio and a "PDF" badge; with no image, a PDF-document icon alone.
QWidget* buildPdfPageThumbnail(std::optional<QString> imageFile);

// One cell of the results grid: the page image scaled down to fit (never enlarged) and centred in a
// thin-bordered rounded box, with its list position + 1 on a badge at the top right. A button for
// assistive technology ("Page n"), pressed by a tap, Enter or Space.
class PageCell : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        bool whiteBackground = false;
        bool brokenImageIcon = false;  // an icon where the image cannot be decoded
    };
    PageCell(QString imageFile, int index, Look look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_image;
    int m_index;
    Look m_look;
};

// The gallery of converted pages: "Current Image n" and "Total m" in the title bar, the pages one at a
// time with swiping and zooming. Opened from a cell; its back arrow or Escape closes it. It opens with
// the keyboard focus on the pages, which the arrows, Page Up/Down, + and - page and zoom.
class PageGalleryPage : public QWidget {
    Q_OBJECT
public:
    PageGalleryPage(QList<QString> pages, int initialIndex, QWidget* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    // Back to the converter page.
    void closeGallery();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showTitle();

    QList<QString> m_pages;
    int m_currentIndex;
    class QLabel* m_title;
    QWidget* m_gallery = nullptr;
};
