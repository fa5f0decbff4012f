/*
 * Builds the image converter screen and the page objects that carry it. buildImageConverterScreen
 * makes a title bar with a back button and the row's words, and a body column of reactive regions.
 * Every region lambda captures its own copy of one ImageConverterScreen value. When a form key is
 * given, the body is wrapped in a PageForm. ImageConverterPage registers its controller in its
 * constructor and builds a fresh screen on each build(), while ImageConverterPageState registers
 * and builds in its own constructor. makeImageConverterPage maps an ImageRow to its named page
 * type.
 */
#include "image_converters/image_converter_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "frame/action_button.h"
#include "image_converters/image_converter_handlers.h"
#include "image_converters/image_converter_regions.h"
#include "state/obx.h"
#include "ui/icons.h"
#include "ui/scaffold.h"
#include "ui/svg_picture.h"
#include "ui/theme.h"

namespace morphello {

namespace {

constexpr int kBodyMargin = 20;
constexpr int kBodySpacing = 16;
const QColor kSelectBorder(0x9E, 0x9E, 0x9E);

QLabel* boldWord(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(ui::Theme::current().font(18, 700));
    return label;
}

// Source word, arrow, target word, centred in the title bar.
QWidget* titleWords(const ImageConverterRow& row) {
    auto* title = new QWidget;
    title->setObjectName(QStringLiteral("pageTitle"));
    // The arrow is a picture, so the words are joined for assistive tools; "PNG" and "JPG" give
    // "PNG to JPG".
    title->setAccessibleName(row.sourceWord + QStringLiteral(" to ") + row.targetWord);
    auto* layout = new QHBoxLayout(title);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(boldWord(row.sourceWord));
    layout->addWidget(new ui::SvgPicture(QStringLiteral("assets/png/arrow_icon.svg"), QSizeF(20, 20)));
    layout->addWidget(boldWord(row.targetWord));
    return title;
}

QWidget* selectButton(const ImageConverterRow& row, ImageConverterController* controller) {
    ActionButtonFields fields;
    fields.label = row.selectLabel;
    fields.backgroundColor = QColor(Qt::white);
    fields.borderColor = kSelectBorder;
    fields.svgAsset = QStringLiteral("assets/svg/pick_image.svg");
    fields.svgColor = QColor(Qt::black);
    fields.textStyle.color = QColor(Qt::black);
    // The task is dropped and runs on by itself; onSelectPressed clears selectedPath before the
    // pick, so the box shows the placeholder while the dialog is open.
    fields.onPressed = [controller] { [[maybe_unused]] QCoro::Task<> started = onSelectPressed(controller); };
    auto* button = new ActionButton(fields);
    button->setObjectName(QStringLiteral("selectButton"));
    return button;
}

}  // namespace

void buildImageConverterScreen(QWidget* page, const ImageConverterRow& row,
                               ImageConverterController* controller, const FormKey* formKey) {
    page->setObjectName(QStringLiteral("imageConverterPage"));
    // The screen keeps a pointer to `row`, so the row must outlive the page. `page` goes into a
    // QPointer, so handlers resumed after an await can tell whether the page is gone.
    const ImageConverterScreen screen{&row, controller, formKey, page};

    auto* titleBar = new ui::TitleBar;
    titleBar->setBackground(ui::Theme::current().pageBackground);
    auto* back = new ui::IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("back"));
    back->setAccessibleName(QStringLiteral("Back"));
    // `page` is the context object, so the connection ends with the page. onBackPressed resets the
    // controller before popping.
    QObject::connect(back, &QAbstractButton::clicked, page,
                     [controller, page] { onBackPressed(controller, page); });
    titleBar->setLeading(back);
    titleBar->setTitleWidget(titleWords(row));

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("pageBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kBodyMargin, kBodyMargin, kBodyMargin, kBodyMargin);
    column->setSpacing(kBodySpacing);
    // Each Obx rebuilds only its own builder when a field that builder read changes.
    auto* preview = new state::Obx([screen] { return buildPreviewArea(screen); });
    preview->setObjectName(QStringLiteral("previewRegion"));
    // buildPreviewArea returns the bare box exactly when pageStacksChip is set, so the chip is
    // stacked once either way: here or inside the preview region.
    if (row.pageStacksChip) {
        // This page lays the chip region over the box itself, as a region of its own.
        column->addWidget(
            stackChipRegion(preview, new state::Obx([screen] { return buildDetailsChip(screen); })));
    } else {
        column->addWidget(preview);
    }
    column->addWidget(selectButton(row, controller));
    auto* indicator = new state::Obx([screen] { return buildConvertingIndicator(screen); });
    indicator->setObjectName(QStringLiteral("convertingIndicatorRegion"));
    column->addWidget(indicator);
    auto* convert = new state::Obx([screen] { return buildConvertButton(screen); });
    convert->setObjectName(QStringLiteral("convertButtonRegion"));
    column->addWidget(convert);
    column->addStretch(1);

    // Download validation reaches the form through formKey->currentState(). With no key, a row
    // whose download validates its form returns before saving.
    QWidget* content = formKey ? new PageForm(*formKey, body) : body;
    auto* scaffold = new ui::Scaffold;
    scaffold->setBackground(ui::Theme::current().pageBackground);
    scaffold->setTitleBar(titleBar);
    scaffold->setBody(content);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

ImageConverterPage::ImageConverterPage(const ImageConverterRow& row,
                                       const RegisterController& registerController)
    : m_row(row) {
    // The row decides whether the form key is made before or after the controller is registered.
    // None leaves m_formKey empty, so formKey() returns null.
    if (row.formKey == FormKeyPlace::BeforeController) m_formKey.emplace();
    m_controller = registerController();
    if (row.formKey == FormKeyPlace::AfterController) m_formKey.emplace();
}

// Every build makes a new widget over the same controller and form key, so picked files and
// results outlive the page leaving the screen.
QWidget* ImageConverterPage::build() {
    auto* page = new QWidget;
    buildImageConverterScreen(page, m_row, m_controller, formKey());
    return page;
}

ImageConverterPageState::ImageConverterPageState(const ImageConverterRow& row,
                                                 const RegisterController& registerController,
                                                 QWidget* parent)
    : QWidget(parent), m_controller(registerController()) {
    buildImageConverterScreen(this, row, m_controller, &m_formKey);
}

std::shared_ptr<Page> makeImageConverterPage(ImageRow row) {
    // The switch has one case per ImageRow. A PngToJpg or JpgToPng entry is a page object without
    // fields whose build() makes a new page state.
    switch (row) {
        case ImageRow::PngToJpg: return std::make_shared<PngToJpgPage>();
        case ImageRow::JpgToPng: return std::make_shared<JpgToPngPage>();
        case ImageRow::JpgToWebp: return std::make_shared<JpgToWebpPage>();
        case ImageRow::BmpToPng: return std::make_shared<BmpToPngPage>();
        case ImageRow::PngToBmp: return std::make_shared<PngToBmpPage>();
        case ImageRow::JpgToBmp: return std::make_shared<JpgToBmpPage>();
        case ImageRow::BmpToJpg: return std::make_shared<BmpToJpgPage>();
        case ImageRow::TiffToPng: return std::make_shared<TiffToPngPage>();
        case ImageRow::TiffToJpg: return std::make_shared<TiffToJpgPage>();
        case ImageRow::PngToTiff: return std::make_shared<PngToTiffPage>();
        case ImageRow::JpgToTiff: return std::make_shared<JpgToTiffPage>();
        case ImageRow::PngToGif: return std::make_shared<PngToGifPage>();
        case ImageRow::JpgToGif: return std::make_shared<JpgToGifPage>();
        case ImageRow::GifToPng: return std::make_shared<GifToPngPage>();
        case ImageRow::GifToJpg: return std::make_shared<GifToJpgPage>();
        case ImageRow::IcoToPng: return std::make_shared<IcoToPngPage>();
        case ImageRow::IcoToJpg: return std::make_shared<IcoToJpgPage>();
        case ImageRow::PngToIco: return std::make_shared<PngToIcoPage>();
        case ImageRow::GifToIco: return std::make_shared<GifToIcoPage>();
    }
    // Reached only for a value outside the enum's named rows.
    return nullptr;
}

}  // namespace morphello
