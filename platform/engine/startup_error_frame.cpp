/*
 * Builds a widget with a light fill, a bold centred title and the centred, wrapped reason text,
 * held in the middle by a stretch above and below.
 */
#include "engine/startup_error_frame.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellum {

StartupErrorFrame::StartupErrorFrame(const QString& reason, QWidget* parent) : QWidget(parent) {
    setObjectName("startupErrorFrame");
    setAutoFillBackground(true);
    // With autoFillBackground on, the Window colour paints the whole widget instead of letting the
    // parent show through.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor("#F6F7F9"));
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* title = new QLabel(tr("The application could not start."), this);
    title->setObjectName("startupErrorTitle");
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Scales the inherited size, so a 10 pt label font gives a 14 pt title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* detail = new QLabel(reason, this);
    detail->setObjectName("startupErrorReason");
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    // The reason can be selected and copied with the mouse but not edited.
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(detail);
    layout->addStretch();
}

}  // namespace vellum
