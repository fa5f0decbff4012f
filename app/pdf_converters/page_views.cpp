/*
 * Builds the PDF page views: a first-page thumbnail card, clickable numbered page cells and a
 * full-screen gallery of page pictures. All three load pictures through loadPagePicture with a
 * size in physical pixels and a context object, then draw them at their laid-out size so
 * high-density screens stay sharp. The thumbnail waits hidden until its picture arrives and swaps
 * itself for a PDF icon when the picture is null. A cell asks again only when it grows. The
 * gallery keeps one pending load per page in m_loads, replacing or releasing it when the view
 * asks, and rebuilds its title texts from the reactive page list on every page change.
 */
#include "pdf_converters/page_views.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "frame/page_picture.h"
#include "state/navigator.h"
#include "ui/accessible_role.h"
#include "ui/gallery_view.h"
#include "ui/icons.h"
#include "ui/scaffold.h"
#include "ui/theme.h"

namespace {

// Outline of an unfocused cell; a focused cell is outlined in the theme's primary colour instead.
const QColor kCellBorder(0xE0, 0xE0, 0xE0);
// Black at alpha 150 of 255, the plate behind each cell's page number.
const QColor kBadgePlate(0, 0, 0, 150);
const QColor kGalleryBackground(0xEE, 0xEE, 0xEE);
// Bounds of the thumbnail card in logical pixels; the picture is fitted inside them keeping its
// aspect ratio.
constexpr int kThumbnailMaxWidth = 190;
constexpr int kThumbnailMaxHeight = 240;

QColor primary() {
    return ui::Theme::current().colorScheme.primary;
}

QWidget* pdfIcon() {
    auto* icon = new ui::Icon(QStringLiteral("picture_as_pdf"), 56, primary());
    icon->setObjectName(QStringLiteral("pdfIcon"));
    icon->setAccessibleName(QStringLiteral("PDF document"));
    return icon;
}

QLabel* badge(const QString& text, const QColor& plate, int pixelSize) {
    auto* label = new QLabel(text);
    label->setFont(ui::Theme::current().font(pixelSize, 700));
    // HexArgb keeps the plate's alpha in the style sheet, which a plain #RRGGBB name would drop.
    label->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 4px; padding: 2px 6px;")
                             .arg(plate.name(QColor::HexArgb)));
    return label;
}

// The physical pixels of a logical size on `widget`'s screen.
QSize physical(const QWidget* widget, QSizeF logical) {
    // e.g. 190 x 240 logical pixels at ratio 2 asks for 380 x 480 physical pixels.
    return (logical * widget->devicePixelRatioF()).toSize();
}

// The picture's size as laid out: its decoded size, of which it may hold fewer pixels.
QSizeF laidOut(const QImage& picture) {
    // e.g. a 380 x 480 picture tagged with ratio 2 lays out as 190 x 240.
    return QSizeF(picture.size()) / picture.devicePixelRatio();
}

}  // namespace

QWidget* buildPdfPageThumbnail(std::optional<QString> imageFile) {
    // Without a file path the bare PDF icon is returned and nothing is loaded.
    if (!imageFile) return pdfIcon();
    return new PdfPageThumbnail(*imageFile);
}

PdfPageThumbnail::PdfPageThumbnail(QString imageFile, QWidget* parent) : ui::Card(parent) {
    setObjectName(QStringLiteral("pdfThumbnail"));
    setShadow(true);
    setRadius(8);
    // Hidden until the picture is there, so that no empty card shows meanwhile.
    setVisible(false);
    // Asks for the card's largest size in physical pixels, with the card as the context object of
    // the load.
    morphello::loadPagePicture(std::move(imageFile),
                               physical(this, QSizeF(kThumbnailMaxWidth, kThumbnailMaxHeight)), this,
                               [this](QImage picture) { showPicture(std::move(picture)); });
}

void PdfPageThumbnail::showPicture(QImage picture) {
    if (picture.isNull()) {
        // Put the icon where the card would have been.
        QWidget* icon = pdfIcon();
        // The swap needs a parent that has a layout; replaceWidget puts the icon in the card's
        // slot.
        if (QWidget* holder = parentWidget(); holder && holder->layout()) {
            holder->layout()->replaceWidget(this, icon);
            icon->show();
        }
        // deleteLater rather than delete, because this runs inside the card's own callback.
        deleteLater();
        return;
    }
    // Fitted to 190 x 240 keeping the aspect ratio, e.g. a 380 x 760 picture at ratio 2 lays out
    // as 190 x 380 and shows as 120 x 240. A smaller picture is enlarged until it meets one bound.
    const QSize shown =
        laidOut(picture).scaled(kThumbnailMaxWidth, kThumbnailMaxHeight, Qt::KeepAspectRatio).toSize();
    setFixedSize(shown);
    auto* image = new QLabel(this);
    // Tags the pixmap with this screen's ratio so the label treats its pixels as physical ones.
    picture.setDevicePixelRatio(devicePixelRatioF());
    image->setPixmap(QPixmap::fromImage(std::move(picture)));
    image->setScaledContents(true);
    image->setGeometry(0, 0, shown.width(), shown.height());
    image->setAccessibleName(QStringLiteral("First page of the PDF"));
    QLabel* pdf = badge(QStringLiteral("PDF"), primary(), 11);
    pdf->setParent(this);
    pdf->setObjectName(QStringLiteral("pdfBadge"));
    // The badge sits 6 pixels in from the card's top-left corner, over the picture.
    pdf->move(6, 6);
    setVisible(true);
}

PageCell::PageCell(QString imageFile, int index, Look look, QWidget* parent)
    : QAbstractButton(parent), m_file(std::move(imageFile)), m_index(index), m_look(look) {
    setObjectName(QStringLiteral("pageCell%1").arg(index));
    // The accessible name counts from 1 while the object name keeps the zero-based index, e.g.
    // index 0 gives pageCell0 and "Page 1".
    setAccessibleName(QStringLiteral("Page %1").arg(index + 1));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void PageCell::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // Asked for again only when the cell grew past what was asked for.
    const QSize box = physical(this, size());
    // Skips empty sizes and sizes the last request already covers. For example, after asking for
    // 400 x 500, shrinking to 300 x 400 asks nothing, but growing to 420 x 500 asks again.
    if (box.isEmpty() || (m_requested.width() >= box.width() && m_requested.height() >= box.height())) return;
    m_requested = box;
    morphello::loadPagePicture(m_file, box, this, [this, box](QImage picture) {
        // Each callback keeps the size it asked for, so a result that arrives after a larger
        // request has been made is dropped.
        if (box != m_requested) return;  // a later size asked again
        // A null picture marks the load as failed, which paintEvent uses to choose the
        // broken-image glyph.
        m_failed = picture.isNull();
        m_image = std::move(picture);
        update();
    });
}

void PageCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by half a pixel so the one-pixel outline falls on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    if (m_look.whiteBackground) painter.fillPath(clip, Qt::white);
    // Saving and restoring confines the rounded clip to the picture or glyph, leaving the outline
    // and badge drawn after it unclipped.
    painter.save();
    painter.setClipPath(clip);
    if (!m_image.isNull()) {
        // Scaled down to fit, never enlarged, centred.
        QSizeF size = laidOut(m_image);
        // e.g. a 600 x 400 laid-out picture in a 300 x 300 box becomes 300 x 200, while a 100 x 80
        // picture keeps its size.
        if (size.width() > box.width() || size.height() > box.height())
            size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter.drawImage(target, m_image);
    } else if (m_failed && m_look.brokenImageIcon) {
        painter.setFont(ui::iconFont(32));
        painter.setPen(QColor(0x9E, 0x9E, 0x9E));
        painter.drawText(box, Qt::AlignCenter, ui::iconGlyph(QStringLiteral("broken_image")));
    }
    painter.restore();
    painter.setPen(hasFocus() ? primary() : kCellBorder);
    painter.drawPath(clip);
    // The badge: the list position + 1, in white on a dark translucent plate.
    const QString number = QString::number(m_index + 1);
    painter.setFont(ui::Theme::current().font(12, 700));
    const QFontMetrics metrics(painter.font());
    // The plate is the text width plus 14 wide, with its right edge 6 pixels in from the cell's
    // right, e.g. a 10-pixel number gives a 24-wide plate starting at width - 30.
    const QRectF plate(width() - metrics.horizontalAdvance(number) - 20, 6,
                       metrics.horizontalAdvance(number) + 14, metrics.height() + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadgePlate);
    painter.drawRoundedRect(plate, 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(plate, Qt::AlignCenter, number);
}

void PageCell::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own; Enter and Return press it too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits clicked exactly as a mouse press would, so Enter needs no separate
        // handler.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

PageGalleryPage::PageGalleryPage(const state::RxList<QString>& pages, int initialIndex, QWidget* parent)
    : QWidget(parent), m_pages(pages), m_files(pages.peek()), m_currentIndex(initialIndex) {
    setObjectName(QStringLiteral("pageGallery"));
    auto* scaffold = new ui::Scaffold;
    auto* bar = new ui::TitleBar;
    QWidget* back = ui::TitleBar::backButton(QStringLiteral("Back"));
    if (auto* button = qobject_cast<QAbstractButton*>(back)) {
        button->setAccessibleName(QStringLiteral("Back"));
        connect(button, &QAbstractButton::clicked, this, &PageGalleryPage::closeGallery);
    }
    bar->setLeading(back);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("galleryTitle"));
    m_title->setFont(ui::Theme::current().font(18, 500));
    bar->setTitleWidget(m_title);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("galleryTotal"));
    m_total->setFont(ui::Theme::current().font(16, 500));
    m_total->setContentsMargins(0, 0, 16, 0);
    bar->addTrailing(m_total);
    scaffold->setTitleBar(bar);

    m_gallery = new ui::GalleryView(
        int(m_files.size()), [this](int index, QSize box) { requestPicture(index, box); }, initialIndex);
    m_gallery->setObjectName(QStringLiteral("galleryView"));
    m_gallery->setBackground(kGalleryBackground);
    // Set in from the view's edges, much more at the top and bottom than at the sides.
    m_gallery->setPageInsets(QMargins(16, 48, 16, 48));
    // Assistive technology sees a picture named by the gallery, described by the title's texts.
    ui::setAccessibleRole(m_gallery, QAccessible::Graphic);
    m_gallery->setAccessibleName(QStringLiteral("Page images"));
    m_gallery->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_gallery);
    // Every page change also rebuilds, which is where changes to the reactive list are picked up.
    connect(m_gallery, &ui::GalleryView::pageChanged, this, [this](int index) {
        m_currentIndex = index;
        build();
    });
    connect(m_gallery, &ui::GalleryView::pictureReleased, this, &PageGalleryPage::releasePicture);
    scaffold->setBody(m_gallery);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    build();
}

void PageGalleryPage::build() {
    const QList<QString>& files = m_pages.peek();
    if (files != m_files) {
        // Entries were added or removed since the last build: every picture is asked for again.
        m_files = files;
        m_gallery->resetPages(int(m_files.size()));
        // The index is read back from the view after the reset rather than kept, so the title
        // follows whatever page the reset leaves current.
        m_currentIndex = m_gallery->currentIndex();
    }
    const QString title = QStringLiteral("Current Image %1").arg(m_currentIndex + 1);
    const QString total = QStringLiteral("Total %1").arg(m_files.size());
    m_title->setText(title);
    m_total->setText(total);
    m_gallery->setAccessibleDescription(title + QStringLiteral(", ") + total);
}

void PageGalleryPage::requestPicture(int index, QSize box) {
    // Indices outside the snapshot are ignored, e.g. a request that arrives after the list shrank.
    if (index < 0 || index >= m_files.size()) return;
    // A new request for a page replaces the one still running for it.
    releasePicture(index);
    // Each load gets its own context object, kept in m_loads under its page index, so that one
    // page's load can be released without touching the others.
    auto* load = new QObject(this);
    m_loads[index] = load;
    morphello::loadPagePicture(m_files.at(index), box, load, [this, index, load](QImage picture) {
        // When it arrives, the load first clears its own entry, then hands the picture to the
        // view; deleteLater is used because the callback runs for that same object.
        m_loads.erase(index);
        load->deleteLater();
        m_gallery->setPicture(index, std::move(picture));
    });
}

void PageGalleryPage::releasePicture(int index) {
    if (auto it = m_loads.find(index); it != m_loads.end()) {
        // Deleting the context object ends this page's pending load before its entry is removed.
        delete it->second;
        m_loads.erase(it);
    }
}

void PageGalleryPage::closeGallery() {
    // Does nothing when no navigator is found for this page.
    if (auto* navigator = state::Navigator::of(this)) navigator->pop();
}

void PageGalleryPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Paging and zooming work from the keyboard as soon as the gallery opens.
    m_gallery->setFocus(Qt::OtherFocusReason);
}

void PageGalleryPage::keyPressEvent(QKeyEvent* event) {
    // Escape closes the gallery the same way as the Back button; every other key goes on to
    // QWidget.
    if (event->key() == Qt::Key_Escape) return closeGallery();
    QWidget::keyPressEvent(event);
}
