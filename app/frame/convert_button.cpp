/*
 * Maps the state of a conversion into ActionButtonFields: Convert or Download mode, colours, icon,
 * busy state and callback. Without a file, the callback shows a "File required" dialog instead.
 * ConvertButton passes in a lambda that shows that dialog for its source label.
 * showFileRequiredDialog opens the dialog through state::showDialog and keeps its route in a
 * shared QPointer. The OK button can then pop the route, but only while the dialog is still on
 * top.
 */
#include "frame/convert_button.h"

#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "frame/dialog_panel.h"
#include "frame/format_descriptor.h"
#include "state/dialogs.h"
#include "state/navigator.h"
#include "state/route.h"
#include "ui/icons.h"
#include "ui/tap_button.h"
#include "ui/theme.h"

namespace morphello {

namespace {

const QColor kDownloadBlue(0x16, 0x77, 0xFF);
const QColor kConvertGreen(0x2B, 0xB9, 0x67);
const QColor kNoFileBorder(0x9E, 0x9E, 0x9E);

// Pops only if the route still exists and is the current one. A second OK press, or a dialog
// already covered by another route, does nothing.
void closeIfOnTop(const QPointer<state::Route>& route) {
    if (route && route->isCurrent()) route->navigator()->pop();
}

// The dialog's text button: its label in the accent colour, no fill, no hover or press tint; the focus
// ring when the keyboard brought the focus to it (a tap that opened the dialog shows none). Pressed
// with Space, Enter or Return.
ui::TapButton* makeTextButton(const QString& text) {
    const ui::Theme& theme = ui::Theme::current();
    auto* button = new ui::TapButton;
    button->setText(text);
    button->setRadius(18);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(16, 10, 16, 10);
    auto* label = new QLabel(text);
    label->setFont(theme.font(14, 600));
    label->setStyleSheet(
        QString("color: %1; background: transparent;").arg(theme.colorScheme.primary.name()));
    layout->addWidget(label);
    return button;
}

// route starts empty and is filled once showDialog returns. The OK handler reads it only when
// clicked, by which time it is set.
QWidget* buildFileRequired(QString text, std::shared_ptr<QPointer<state::Route>> route) {
    const ui::ColorScheme& scheme = ui::Theme::current().colorScheme;
    auto* panel = new DialogPanel("File required", text, 400);
    panel->setObjectName("fileRequiredDialog");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* icon = new ui::Icon("description", 24, scheme.primary);
    icon->setObjectName("fileRequiredIcon");
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel("File required");
    title->setObjectName("fileRequiredTitle");
    title->setFont(ui::Theme::current().font(24, 400));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QString("color: %1; background: transparent;").arg(scheme.onSurface.name()));
    column->addWidget(title);
    auto* message = new QLabel(text);
    message->setObjectName("fileRequiredText");
    message->setFont(ui::Theme::current().font(14, 400));
    message->setWordWrap(true);
    message->setStyleSheet(
        QString("color: %1; background: transparent;").arg(scheme.onSurfaceVariant.name()));
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = makeTextButton("OK");
    ok->setObjectName("fileRequiredOk");
    // The button is the context, so the connection ends when the dialog panel is destroyed.
    QObject::connect(ok, &QAbstractButton::clicked, ok, [route] { closeIfOnTop(*route); });
    buttons->addWidget(ok);
    column->addLayout(buttons);
    return panel;
}

}  // namespace

ActionButtonFields convertButtonFields(const ConvertButtonFields& fields,
                                       std::function<void()> showFileRequired) {
    const bool download = fields.isConverted;
    // White text on the blue or green fills, black text on the white fill used when there is no
    // file.
    const QColor text = download || fields.hasFile ? QColor(Qt::white) : QColor(Qt::black);
    ActionButtonFields button;
    button.label = (download ? "Download " : "Convert to ") + fields.targetLabel;
    // Three cases: converted gives blue; a file present gives green; no file gives white with a
    // grey border (next line).
    button.backgroundColor = download ? kDownloadBlue : fields.hasFile ? kConvertGreen : QColor(Qt::white);
    button.borderColor = download || fields.hasFile ? QColor(Qt::transparent) : kNoFileBorder;
    button.icon = download ? "download" : "auto_awesome";
    button.iconColor = text;
    button.textStyle = {
        .color = text, .pixelSize = 14, .weight = 600, .family = ui::Theme::current().fontFamily};
    // Shows the busy animation for saving in download mode and for converting otherwise.
    button.isLoading = download ? fields.isSaving : fields.isConverting;
    // Without a file the button stays enabled and pressing it opens the dialog, even in download
    // mode. Example: hasFile false and isConverted false give "Convert to " plus the target label,
    // a white fill, a grey border and the dialog on press.
    if (!fields.hasFile) {
        button.onPressed = std::move(showFileRequired);
    } else {
        // An empty onDownload or onConvert leaves onPressed empty, so ActionButton disables the
        // button.
        button.onPressed = download ? fields.onDownload : fields.onConvert;
    }
    return button;
}

ConvertButton::ConvertButton(ConvertButtonFields fields, QWidget* parent)
    : ActionButton(convertButtonFields(
                       fields, [this, source = fields.sourceLabel] { showFileRequiredDialog(this, source); }),
                   parent) {
    setObjectName("convertButton");
}

void showFileRequiredDialog(const QWidget* context, const QString& sourceLabel) {
    const QString text = "Please select a " + formatDescriptor(sourceLabel) + " file to continue.";
    // The route holder is created before the dialog so the builder can capture it. It is then
    // filled with the route that showDialog returns.
    auto route = std::make_shared<QPointer<state::Route>>();
    *route = state::showDialog(context, [text, route] { return buildFileRequired(text, route); });
}

}  // namespace morphello
