#include "image_converters/image_converter_regions.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "frame/convert_button.h"
#include "frame/file_details_chip.h"
#include "frame/preview_image.h"
#include "frame/upload_placeholder.h"
#include "image_converters/image_converter_handlers.h"
#include "image_converters/preview_box.h"
#include "image_converters/result_image.h"
#include "state/obx.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/rounded_clip.h"
#include "ui/tap_button.h"
#include "ui/theme.h"

namespace morphello {

namespace {

const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kMutedText(0x75, 0x75, 0x75);
const QColor kFileIconBlue(0x16, 0x77, 0xFF);
constexpr int kTileSide = 100;
// The chip keeps this far from the corner of the region it is given.
constexpr int kChipInset = 12;

// The region the chip places itself in: the chip and its inset, no more, so that the box under it
// keeps its taps everywhere else.
class ChipHolder : public QWidget {
public:
    explicit ChipHolder(FileDetailsChip* chip) : m_chip(chip) {
        chip->setObjectName(QStringLiteral("detailsChip"));
        chip->setParent(this);
    }
    QSize sizeHint() const override { return m_chip->sizeHint() + QSize(kChipInset, kChipInset); }

private:
    FileDetailsChip* m_chip;
};

QLabel* greyText(const QString& text, int pixelSize) {
    auto* label = new QLabel(text);
    label->setFont(ui::Theme::current().font(pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kMutedText);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A widget that centres `child` in whatever space it is given.
QWidget* centred(QWidget* child) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return holder;
}

// The still placeholder in a 100 x 100 tile of its own: a tap on it runs the tile's handler, not the
// box's.
QWidget* placeholderTile(const ImageConverterScreen& screen) {
    auto* tile = new ui::TapButton;
    tile->setAccessibleName(QStringLiteral("Upload an image"));
    tile->setObjectName(QStringLiteral("placeholderTile"));
    tile->setFixedSize(kTileSide, kTileSide);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    UploadPlaceholderFields fields;  // fitted by contain, no size of its own: it fills the tile
    fields.color = kGrey;
    fields.animated = false;
    auto* picture = new UploadPlaceholder(fields);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(picture);
    ImageConverterController* controller = screen.controller;
    if (screen.row->placeholderTap == PlaceholderTap::AwaitPreviewTap) {
        QObject::connect(tile, &QAbstractButton::clicked, tile, [controller] {
            [[maybe_unused]] QCoro::Task<> started = onPreviewTapped(controller);
        });
    } else {
        QObject::connect(tile, &QAbstractButton::clicked, tile,
                         [controller] { onPlaceholderTapped(controller); });
    }
    return centred(tile);
}

// What the TIFF pages show for a selected file: the conversion's state, never the TIFF itself.
QWidget* tiffContent(const ImageConverterScreen& screen) {
    ImageConverterController* controller = screen.controller;
    if (controller->isConverting.value()) {
        auto* spinner = new ui::ProgressIndicator(ui::ProgressIndicator::Shape::Circular);
        spinner->setObjectName(QStringLiteral("tiffSpinner"));
        spinner->setAccessibleName(QStringLiteral("Converting image"));
        return centred(spinner);
    }
    const ConvertedBytes result = controller->convertedBytes.value();
    if (!result) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->addStretch(1);
        if (screen.row->previewForm == PreviewForm::TiffWithIcon)
            layout->addWidget(new ui::Icon(QStringLiteral("insert_drive_file"), 72, kFileIconBlue), 0,
                              Qt::AlignHCenter);
        QLabel* text = greyText(QStringLiteral("TIFF file loaded, but cannot preview."), 14);
        text->setObjectName(QStringLiteral("tiffNotice"));
        layout->addWidget(text);
        layout->addStretch(1);
        return column;
    }
    auto* image = new ResultImage(result);
    image->setObjectName(QStringLiteral("resultImage"));
    return image;
}

QWidget* boxContent(const ImageConverterScreen& screen) {
    const QString path = screen.controller->selectedPath.value();
    if (path.isEmpty()) return placeholderTile(screen);
    if (screen.row->previewForm != PreviewForm::Standard) return tiffContent(screen);
    auto* preview = new PreviewImage(path);  // fitted by contain
    preview->setObjectName(QStringLiteral("previewImage"));
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    // It fills the box, so a picture that reaches the box's corners is cut to their curve.
    preview->setGraphicsEffect(new ui::RoundedClip(PreviewBox::kCornerRadius));
    return preview;
}

}  // namespace

QWidget* buildPreviewArea(const ImageConverterScreen& screen) {
    auto* box = new PreviewBox(boxContent(screen));
    ImageConverterController* controller = screen.controller;
    QObject::connect(box, &QAbstractButton::clicked, box,
                     [controller] { [[maybe_unused]] QCoro::Task<> started = onPreviewTapped(controller); });
    if (screen.row->pageStacksChip) return box;
    const ImageConverterScreen copy = screen;
    return stackChipRegion(box, new state::Obx([copy] { return buildDetailsChip(copy); }));
}

// Both in one grid cell: the box fills it, the chip region sits at its own size in the bottom-right
// corner, over the box, which keeps its taps everywhere else.
QWidget* stackChipRegion(QWidget* box, QWidget* chipRegion) {
    chipRegion->setObjectName(QStringLiteral("detailsChipRegion"));
    auto* stack = new QWidget;
    stack->setObjectName(QStringLiteral("previewStack"));
    auto* grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(box, 0, 0);
    grid->addWidget(chipRegion, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    return stack;
}

QWidget* buildDetailsChip(const ImageConverterScreen& screen) {
    ImageConverterController* controller = screen.controller;
    const bool hasFile = !controller->selectedPath.value().isEmpty();
    if (!hasFile) return nullptr;
    FileDetails details{controller->fileName.value(), controller->fileSize.value(),
                        controller->fileType.value(), controller->extension.value(),
                        controller->dateTaken.value()};
    return new ChipHolder(new FileDetailsChip(hasFile, details));
}

QWidget* buildConvertingIndicator(const ImageConverterScreen& screen) {
    if (!screen.controller->isConverting.value()) return nullptr;
    auto* indicator = new QWidget;
    indicator->setObjectName(QStringLiteral("convertingIndicator"));
    auto* layout = new QVBoxLayout(indicator);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    QLabel* text = greyText(QStringLiteral("Converting image..."), 12);
    text->setAlignment(Qt::AlignLeft);
    layout->addWidget(text);
    auto* bar = new ui::ProgressIndicator(ui::ProgressIndicator::Shape::Linear);
    bar->setAccessibleName(QStringLiteral("Converting image..."));
    layout->addWidget(bar);
    return indicator;
}

QWidget* buildConvertButton(const ImageConverterScreen& screen) {
    ImageConverterController* controller = screen.controller;
    ConvertButtonFields fields;
    fields.hasFile = !controller->selectedPath.value().isEmpty();
    fields.isConverted = controller->convertedBytes.value() != nullptr;
    fields.isSaving = controller->isSaving.value();
    fields.targetLabel = screen.row->targetWord;
    fields.sourceLabel = screen.row->buttonSource;
    fields.onConvert = [controller] {
        [[maybe_unused]] QCoro::Task<> started = onConvertPressed(controller);
    };
    const QPointer<QWidget> page = screen.page;
    const FormKey* formKey = screen.formKey;
    fields.onDownload = [controller, page, formKey] {
        [[maybe_unused]] QCoro::Task<> started = onDownloadPressed(controller, page, formKey);
    };
    auto* button = new ConvertButton(fields);
    button->setObjectName(QStringLiteral("convertButton"));
    return button;
}

}  // namespace morphello
