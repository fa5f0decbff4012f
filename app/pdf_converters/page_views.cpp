#include "pdf_converters/page_views.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "state/navigator.h"
#include "ui/accessible_role.h"
#include "ui/card.h"
#include "ui/gallery_view.h"
#include "ui/icons.h"
#include "ui/scaffold.h"
#include "ui/theme.h"

namespace {

const QColor kCellBorder(0xE0, 0xE0, 0xE0);
const QColor kBadgePlate(0, 0, 0, 150);
const QColor kGalleryBackground(0xEE, 0xEE, 0xEE);
constexpr int kThumbnailMaxWidth = 190;
constexpr int kThumbnailMaxHeight = 240;

QColor primary() {
    return ui::Theme::current().colorScheme.primary;
}

QImage readImage(const QString& file) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.read();
}

QLabel* badge(const QString& text, const QColor& plate, int pixelSize) {
    auto* label = new QLabel(text);
    label->setFont(ui::Theme::current().font(pixelSize, 700));
    label->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 4px; padding: 2px 6px;")
                             .arg(plate.name(QColor::HexArgb)));
    return label;
}

}  // namespace

QWidget* buildPdfPageThumbnail(std::optional<QString> imageFile) {
    const QImage image = imageFile ? readImage(*imageFile) : QImage();
    if (image.isNull()) {
        auto* icon = new ui::Icon(QStringLiteral("picture_as_pdf"), 56, primary());
        icon->setObjectName(QStringLiteral("pdfIcon"));
        icon->setAccessibleName(QStringLiteral("PDF document"));
        return icon;
    }
    auto* card = new ui::Card;
    card->setObjectName(QStringLiteral("pdfThumbnail"));
    card->setShadow(true);
    card->setRadius(8);
    const QSize shown = image.size().scaled(kThumbnailMaxWidth, kThumbnailMaxHeight, Qt::KeepAspectRatio);
    card->setFixedSize(shown);
    auto* picture = new QLabel(card);
    picture->setPixmap(QPixmap::fromImage(
        image.scaled(shown * card->devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    picture->setScaledContents(true);
    picture->setGeometry(0, 0, shown.width(), shown.height());
    picture->setAccessibleName(QStringLiteral("First page of the PDF"));
    QLabel* pdf = badge(QStringLiteral("PDF"), primary(), 11);
    pdf->setParent(card);
    pdf->setObjectName(QStringLiteral("pdfBadge"));
    pdf->move(6, 6);
    return card;
}

PageCell::PageCell(QString imageFile, int index, Look look, QWidget* parent)
    : QAbstractButton(parent), m_image(readImage(imageFile)), m_index(index), m_look(look) {
    setObjectName(QStringLiteral("pageCell%1").arg(index));
    setAccessibleName(QStringLiteral("Page %1").arg(index + 1));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void PageCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    if (m_look.whiteBackground) painter.fillPath(clip, Qt::white);
    painter.save();
    painter.setClipPath(clip);
    if (!m_image.isNull()) {
        // Scaled down to fit, never enlarged, centred.
        QSizeF size = m_image.size();
        if (size.width() > box.width() || size.height() > box.height())
            size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter.drawImage(target, m_image);
    } else if (m_look.brokenImageIcon) {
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
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

PageGalleryPage::PageGalleryPage(QList<QString> pages, int initialIndex, QWidget* parent)
    : QWidget(parent), m_pages(std::move(pages)), m_currentIndex(initialIndex) {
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
    auto* total = new QLabel(QStringLiteral("Total %1").arg(m_pages.size()));
    total->setObjectName(QStringLiteral("galleryTotal"));
    total->setFont(ui::Theme::current().font(16, 500));
    total->setContentsMargins(0, 0, 16, 0);
    bar->addTrailing(total);
    scaffold->setTitleBar(bar);

    const QList<QString> files = m_pages;
    auto* gallery = new ui::GalleryView(
        int(files.size()), [files](int index) { return readImage(files.value(index)); }, initialIndex);
    m_gallery = gallery;
    gallery->setObjectName(QStringLiteral("galleryView"));
    gallery->setBackground(kGalleryBackground);
    // Set in from the view's edges, much more at the top and bottom than at the sides.
    gallery->setPageInsets(QMargins(16, 48, 16, 48));
    // Assistive technology sees a picture named by the gallery, described by the title's texts.
    ui::setAccessibleRole(gallery, QAccessible::Graphic);
    gallery->setAccessibleName(QStringLiteral("Page images"));
    gallery->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(gallery);
    connect(gallery, &ui::GalleryView::pageChanged, this, [this](int index) {
        m_currentIndex = index;
        showTitle();
    });
    scaffold->setBody(gallery);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    showTitle();
}

void PageGalleryPage::showTitle() {
    const QString title = QStringLiteral("Current Image %1").arg(m_currentIndex + 1);
    m_title->setText(title);
    m_gallery->setAccessibleDescription(title + QStringLiteral(", Total %1").arg(m_pages.size()));
}

void PageGalleryPage::closeGallery() {
    if (auto* navigator = state::Navigator::of(this)) navigator->pop();
}

void PageGalleryPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Paging and zooming work from the keyboard as soon as the gallery opens.
    m_gallery->setFocus(Qt::OtherFocusReason);
}

void PageGalleryPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return closeGallery();
    QWidget::keyPressEvent(event);
}
