/*
 * Provides the file-details chip, a pill-shaped button that keeps itself in the bottom-right
 * corner of its parent, and the modal bottom sheet it opens. The chip installs an event filter on
 * its current parent and moves itself on a parent change or a parent resize. A click calls
 * showFileDetailsSheet, which shows a sheet through state::showModalBottomSheet. The sheet's close
 * button pops its route through a shared QPointer holder that is filled in after the sheet is
 * shown. Without a file, the chip is hidden, disabled and zero-sized.
 */
#include "frame/file_details_chip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "frame/file_info_table.h"
#include "state/dialogs.h"
#include "state/navigator.h"
#include "state/route.h"
#include "ui/accessible_role.h"
#include "ui/focus_ring.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace morphello {

namespace {

// The gap, in pixels, between the chip and its parent's right and bottom edges.
constexpr int kCornerInset = 12;
constexpr int kIconSize = 18;
const QColor kPillFill(255, 255, 255, 240);  // 94 %
const QColor kPillBorder(0, 0, 0, 20);       // 8 %

QLabel* makeText(const char* name, const QString& text, int size, int weight, const QColor& color) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(ui::Theme::current().font(size, weight));
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(color.name()));
    return label;
}

// The sheet's surface, rounded at the top.
class SheetPanel : public QWidget {
public:
    SheetPanel() {
        ui::setAccessibleRole(this, QAccessible::Dialog);
        setAccessibleName("File details");
        setAccessibleDescription("Information about the selected file");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF area(rect());
        // The rectangle is extended 28 px downward and then clipped to the widget. As a result,
        // only the two top corners look rounded.
        shape.addRoundedRect(area.adjusted(0, 0, 0, 28), 28, 28);
        painter.setClipRect(rect());
        painter.fillPath(shape, ui::Theme::current().colorScheme.surface);
    }
};

// The holder is shared with showFileDetailsSheet, which stores the route in it after this sheet is
// built. The QPointer becomes null if that route is deleted.
QWidget* buildSheet(FileDetails details, std::shared_ptr<QPointer<state::Route>> route) {
    const ui::ColorScheme& scheme = ui::Theme::current().colorScheme;
    auto* sheet = new SheetPanel;
    sheet->setObjectName("fileDetailsSheet");
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = new QLabel;
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(ui::iconFont(24));
    badge->setText(ui::iconGlyph("description"));
    badge->setStyleSheet(QString("background: %1; color: %2; border-radius: 12px;")
                             .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
    header->addWidget(badge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeText("fileDetailsTitle", "File details", 16, 700, scheme.onSurface));
    titles->addWidget(makeText("fileDetailsSubtitle", "Information about the selected file", 13, 400,
                               scheme.onSurfaceVariant));
    header->addLayout(titles, 1);
    auto* close = new ui::IconButton("close", "Close", 24, scheme.onSurface);
    close->setObjectName("fileDetailsClose");
    close->setAccessibleName("Close");
    QObject::connect(close, &QAbstractButton::clicked, close, [route] {
        // The route is popped only while it still exists and is the current one. A tap after the
        // sheet has closed, or while another route is on top, pops nothing.
        if (*route && (*route)->isCurrent()) (*route)->navigator()->pop();
    });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(new FileInfoTable(std::move(details)));
    return sheet;
}

}  // namespace

// The click handler passes the chip itself as the context, so the sheet opens on the navigator
// nearest to the chip, showing the details stored at construction.
FileDetailsChip::FileDetailsChip(bool hasFile, FileDetails details, QWidget* parent)
    : QAbstractButton(parent), m_hasFile(hasFile), m_details(std::move(details)) {
    setObjectName("fileDetailsChip");
    setText(m_details.extension);
    setAccessibleName("File details");
    setAccessibleDescription(m_details.extension);
    setToolTip("File details");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { showFileDetailsSheet(this, m_details); });
    // Without a file the chip is hidden, disabled and 0 × 0, so it takes no space and Tab cannot
    // reach it.
    if (!m_hasFile) {
        setVisible(false);
        setFixedSize(0, 0);
        setEnabled(false);
    }
    resize(sizeHint());
    // If a parent already exists the chip is placed now; otherwise the ParentChange event places
    // it later.
    if (parentWidget()) placeInCorner();
}

QSize FileDetailsChip::sizeHint() const {
    if (!m_hasFile) return {0, 0};
    const QFontMetrics metrics(ui::Theme::current().font(14, 700));
    // The width is the left padding 12 + the icon 18 + a gap of 6 + the text advance + the right
    // padding 14. An extension 30 px wide gives a chip of 80 × 36.
    return {12 + kIconSize + 6 + metrics.horizontalAdvance(m_details.extension) + 14, 36};
}

bool FileDetailsChip::event(QEvent* event) {
    // When the chip is reparented it moves to the new parent's corner, and the event filter moves
    // to the new parent.
    if (event->type() == QEvent::ParentChange) placeInCorner();
    return QAbstractButton::event(event);
}

bool FileDetailsChip::eventFilter(QObject* watched, QEvent* event) {
    // Only a resize of the parent currently watched moves the chip.
    if (watched == m_watched && event->type() == QEvent::Resize) placeInCorner();
    return QAbstractButton::eventFilter(watched, event);
}

void FileDetailsChip::placeInCorner() {
    QWidget* region = parentWidget();
    // The filter is removed from the old parent first, so resizes of a former parent no longer
    // move the chip.
    if (region != m_watched) {
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = region;
        if (region) region->installEventFilter(this);
    }
    // Even without a file the parent is still tracked, but the chip is never placed.
    if (!region || !m_hasFile) return;
    resize(sizeHint());
    // For a 300 × 200 parent and an 80 × 36 chip, the chip is moved to (208, 152).
    move(region->width() - width() - kCornerInset, region->height() - height() - kCornerInset);
    // Raising the chip keeps it above siblings that were added after it.
    raise();
}

void FileDetailsChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The insets leave room for the shadow, with more room at the bottom (3.5) because the shadow
    // falls downward.
    const QRectF pill = QRectF(rect()).adjusted(2.5, 1.5, -2.5, -3.5);
    // A soft shadow: a few faint outlines below the pill.
    for (int step = 1; step <= 3; ++step) {
        QPainterPath halo;
        // Each step grows more at the bottom than at the top. At step 3 the sides widen by 2.1,
        // the top edge moves down by 0.1 and the bottom edge moves down by 3.1. The three faint
        // fills overlap, so the shadow is darkest next to the pill.
        const QRectF around = pill.adjusted(-step * 0.7, -step * 0.3 + 1, step * 0.7, step * 0.7 + 1);
        halo.addRoundedRect(around, around.height() / 2, around.height() / 2);
        painter.fillPath(halo, QColor(0, 0, 0, 12));
    }
    QPainterPath shape;
    shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(shape, kPillFill);
    painter.setPen(QPen(kPillBorder, 1));
    painter.drawPath(shape);
    // When the focus ring is shown, it follows the same pill outline.
    ui::paintFocusRingIfShown(painter, this, shape);
    painter.setPen(Qt::black);
    painter.setFont(ui::iconFont(kIconSize));
    // The icon is centred in the height minus 2, which matches the pill's lower inset. For a
    // height of 36 this gives y = (36 − 2 − 18) / 2 = 8.
    const QRectF iconBox(12, (height() - 2 - kIconSize) / 2.0, kIconSize, kIconSize);
    painter.drawText(iconBox, Qt::AlignCenter, ui::iconGlyph("info_outline"));
    painter.setFont(ui::Theme::current().font(14, 700));
    // The text starts 6 px after the icon, at x = 36, which matches the layout that sizeHint
    // measures.
    painter.drawText(QRectF(iconBox.right() + 6, 0, width(), height() - 2), Qt::AlignLeft | Qt::AlignVCenter,
                     m_details.extension);
}

void FileDetailsChip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Auto-repeat is ignored, so holding Enter gives one click. Keys other than Enter and
        // Return, including Space, go to QAbstractButton.
        if (!event->isAutoRepeat()) click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void showFileDetailsSheet(const QWidget* context, FileDetails details) {
    // The holder is created before the sheet so the builder can capture it. It is assigned when
    // showModalBottomSheet returns, and the close button reads it only when tapped. The builder
    // captures its own copy of the details.
    auto route = std::make_shared<QPointer<state::Route>>();
    *route = state::showModalBottomSheet(context, [details, route] { return buildSheet(details, route); });
}

}  // namespace morphello
