/*
 * Builds the file-information table, a rounded, outlined box of label–value rows for one
 * FileDetails. The File Name and Extension rows are left out when their text is empty, while the
 * other three rows always appear, even when empty. Each value sits right-aligned on one line, is
 * elided to the row's width, and carries its full text as a tooltip.
 */
#include "frame/file_info_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/theme.h"

namespace morphello {

namespace {

constexpr qreal kRadius = 16;

// A value on one line that ends in an ellipsis when the row is too narrow for it.
class ValueLabel : public QLabel {
public:
    // The Ignored horizontal policy lets the layout make the value narrower than its text, so a
    // long value is elided instead of widening the sheet.
    explicit ValueLabel(const QString& text) : QLabel(text) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setToolTip(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        // Eliding happens at paint time against the current width, so the ellipsis follows
        // resizes. The full text stays in the tooltip.
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QWidget* makeRow(const QString& label, const QString& value) {
    const ui::Theme& theme = ui::Theme::current();
    auto* row = new QWidget;
    row->setObjectName("fileInfoRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(16);
    auto* name = new QLabel(label);
    name->setObjectName("fileInfoLabel");
    name->setFont(theme.font(14, 500));
    name->setStyleSheet(QString("color: %1;").arg(theme.colorScheme.onSurface.name()));
    auto* shown = new ValueLabel(value);
    shown->setObjectName("fileInfoValue");
    shown->setFont(theme.font(13, 400));
    shown->setStyleSheet(QString("color: %1;").arg(theme.colorScheme.onSurfaceVariant.name()));
    // The row label becomes the value's accessible name, so assistive technology reads the value
    // under its label.
    shown->setAccessibleName(label);
    layout->addWidget(name);
    // The value takes the stretch, so the label keeps its natural width at the left.
    layout->addWidget(shown, 1);
    return row;
}

}  // namespace

FileInfoTable::FileInfoTable(FileDetails details, QWidget* parent) : QWidget(parent) {
    setObjectName("fileInfoTable");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    // The value is a reference into `details`, which is a parameter and so lives until the
    // constructor returns; makeRow copies the text into its labels.
    struct Row {
        const char* label;
        const QString& value;
        bool shown;
    };
    const Row rows[] = {
        {"File Name", details.fileName, !details.fileName.isEmpty()},
        {"File Size", details.fileSize, true},
        {"File Type", details.fileType, true},
        {"Extension", details.extension, !details.extension.isEmpty()},
        {"Date Taken", details.dateTaken, true},
    };
    // Rows are added in the order of the table, and a row whose shown flag is false is skipped.
    for (const Row& row : rows) {
        if (row.shown) column->addWidget(makeRow(row.label, row.value));
    }
}

void FileInfoTable::paintEvent(QPaintEvent*) {
    const ui::ColorScheme& scheme = ui::Theme::current().colorScheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp and inside
    // the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, scheme.surfaceContainer);
    painter.setPen(QPen(scheme.outline, 1));
    painter.drawPath(shape);
}

}  // namespace morphello
