#include "pdf_converters/pdf_converter_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "pdf_converters/page_views.h"
#include "pdf_converters/pdf_progress_text.h"
#include "state/dialogs.h"
#include "state/navigator.h"
#include "state/obx.h"
#include "ui/assets.h"
#include "ui/grid_view.h"
#include "ui/lottie_view.h"
#include "ui/progress.h"
#include "ui/scaffold.h"
#include "ui/svg_picture.h"
#include "ui/tap_button.h"
#include "ui/theme.h"

namespace {

const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kBlue(0x21, 0x96, 0xF3);

QLabel* text(const QString& content, int pixelSize, int weight = 400) {
    auto* label = new QLabel(content);
    label->setFont(ui::Theme::current().font(pixelSize, weight));
    return label;
}

// A full-width button with its label as its accessible name; Enter and Space press it.
QPushButton* button(const QString& label, const QString& name, const QColor& background,
                    const QColor& foreground, std::optional<QColor> border = std::nullopt) {
    auto* pushButton = new QPushButton(label);
    pushButton->setObjectName(name);
    pushButton->setAccessibleName(label);
    pushButton->setFont(ui::Theme::current().font(16, 600));
    pushButton->setMinimumHeight(50);
    pushButton->setCursor(Qt::PointingHandCursor);
    pushButton->setAutoDefault(true);
    pushButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 10px; }"
                       "QPushButton:focus { border: 2px solid #1565C0; }")
            .arg(background.name(), foreground.name(),
                 border ? QStringLiteral("1px solid %1").arg(border->name()) : QStringLiteral("none")));
    return pushButton;
}

// The window's logical client height, for the boxes that are a share of it.
int windowHeight(const QWidget* widget) {
    if (const QWidget* window = widget->window(); window && window->height() > 0) return window->height();
    return QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry().height() : 800;
}

}  // namespace

PdfConverterPageState::PdfConverterPageState(PdfConverterController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("pdfConverterPage"));
    auto* scaffold = new ui::Scaffold;
    auto* bar = new ui::TitleBar;
    QWidget* back = ui::TitleBar::backButton(QStringLiteral("Back"));
    if (auto* backButton = qobject_cast<QAbstractButton*>(back)) {
        backButton->setAccessibleName(QStringLiteral("Back"));
        connect(backButton, &QAbstractButton::clicked, this, &PdfConverterPageState::onBackPressed);
    }
    bar->setLeading(back);
    // "PDF", the arrow, the target word, centred.
    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(text(QStringLiteral("PDF"), 18, 700));
    titleRow->addWidget(new ui::SvgPicture(QStringLiteral("assets/png/arrow_icon.svg"), QSizeF(22, 22)));
    titleRow->addWidget(text(controller->row().targetWord, 18, 700));
    title->setAccessibleName(QStringLiteral("PDF to %1").arg(controller->row().targetWord));
    bar->setTitleWidget(title);
    scaffold->setTitleBar(bar);
    scaffold->setBody(new state::Obx([this] { return buildBody(); }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

PdfConverterPageState::~PdfConverterPageState() {
    m_controller->resetOnDispose();
}

void PdfConverterPageState::onBackPressed() {
    m_controller->resetOnBack();
    if (auto* navigator = state::Navigator::of(this)) navigator->pop();
}

QWidget* PdfConverterPageState::buildBody() {
    if (m_controller->isConverting()) return buildProgressView();
    if (!m_controller->pages.isEmpty()) return buildResultsView();
    return buildPickView();
}

QWidget* PdfConverterPageState::buildProgressView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("progressView"));
    auto* column = new QVBoxLayout(view);
    column->addStretch();
    auto* ring = new ui::ProgressIndicator(ui::ProgressIndicator::Shape::Circular, m_controller->progress());
    ring->setFixedSize(120, 120);
    ring->setStrokeWidth(8);
    auto* percent = text(progressPercentText(m_controller->progress()), 22, 600);
    percent->setObjectName(QStringLiteral("progressPercent"));
    percent->setAlignment(Qt::AlignCenter);
    auto* ringLayout = new QVBoxLayout(ring);
    ringLayout->addWidget(percent);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto* page = text(convertingPageText(m_controller->pages.size()), 16, 500);
    page->setObjectName(QStringLiteral("progressText"));
    column->addWidget(page, 0, Qt::AlignHCenter);
    column->addStretch();
    view->setAccessibleName(page->text());
    return view;
}

QWidget* PdfConverterPageState::buildResultsView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("resultsView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    const int count = int(m_controller->pages.size());
    auto* grid = new ui::GridView(
        count, [this](int index) { return buildPageCell(index); },
        [](int) {
            return ui::GridLayout{2, 12, 0.75};
        });
    grid->setObjectName(QStringLiteral("resultsGrid"));
    column->addWidget(grid, 1);
    const bool saving = m_controller->isSaving();
    const QColor background =
        m_controller->row().blueDownloadButton ? kBlue : ui::Theme::current().colorScheme.primary;
    QPushButton* download = button(saving ? QStringLiteral("Saving...") : QStringLiteral("Download ZIP"),
                                   QStringLiteral("downloadZip"), background, Qt::white);
    download->setAccessibleName(QStringLiteral("Download ZIP"));
    download->setEnabled(!saving);
    connect(download, &QPushButton::clicked, this, [this] { downloadZip(); });
    column->addWidget(download);
    return view;
}

QWidget* PdfConverterPageState::buildPageCell(int index) {
    const QList<QString>& pages = m_controller->pages.peek();
    if (index >= pages.size()) return new QWidget;
    const bool plain = m_controller->row().plainCell;
    auto* cell = new PageCell(pages.at(index), index, {plain, plain});
    connect(cell, &QAbstractButton::clicked, this, [this, index] { openGallery(index); });
    return cell;
}

void PdfConverterPageState::openGallery(int index) {
    const QList<QString> pages = m_controller->pages.peek();
    if (auto* navigator = state::Navigator::of(this)) {
        navigator->push([pages, index] { return new PageGalleryPage(pages, index); });
    }
}

QWidget* PdfConverterPageState::buildPickView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("pickView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    // The pick area: all of it a button that picks.
    auto* area = new ui::TapButton;
    area->setObjectName(QStringLiteral("pickArea"));
    area->setAccessibleName(QStringLiteral("Select Pdf File"));
    area->setFixedHeight(int(windowHeight(this) * 0.4));
    connect(area, &QAbstractButton::clicked, this, [this] { m_controller->pickPdf(); });
    auto* centre = new QVBoxLayout(area);
    const std::optional<QString> preview = m_controller->previewFile();
    QWidget* shown;
    if (preview) {
        shown = buildPdfPageThumbnail(preview);
    } else if (m_controller->pickTest()) {
        shown = new ui::LottieView(QStringLiteral("assets/lottie/Upload.json"), QSize(100, 100));
        shown->setObjectName(QStringLiteral("uploadPlaceholder"));
    } else {
        shown = new ui::SvgPicture(QStringLiteral("assets/svg/image_select.svg"), QSizeF(100, 100), kGrey);
        shown->setObjectName(QStringLiteral("imageSelect"));
    }
    centre->addWidget(shown, 0, Qt::AlignCenter);
    column->addWidget(area);

    QPushButton* select = button(QStringLiteral("Select Pdf File"), QStringLiteral("selectPdfFile"),
                                 Qt::white, Qt::black, kGrey);
    select->setIcon(QIcon(ui::resolveAsset(QStringLiteral("assets/svg/pick_image.svg"))));
    connect(select, &QPushButton::clicked, this, [this] { m_controller->pickPdf(); });
    column->addWidget(select);

    const QString label = QStringLiteral("Convert to %1").arg(m_controller->row().targetWord);
    QPushButton* convertButton =
        button(label, QStringLiteral("convert"), ui::Theme::current().colorScheme.primary, Qt::white);
    connect(convertButton, &QPushButton::clicked, this, &PdfConverterPageState::convert);
    column->addWidget(convertButton);
    column->addStretch();
    return view;
}

void PdfConverterPageState::convert() {
    if (m_controller->pickTest()) {
        m_controller->convertPdf();
        return;
    }
    state::showDialog(this, [] {
        auto* dialog = new QWidget;
        dialog->setObjectName(QStringLiteral("fileRequiredDialog"));
        dialog->setAccessibleName(QStringLiteral("File required"));
        dialog->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
        auto* column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 20, 24, 20);
        column->addWidget(text(QStringLiteral("File required"), 18, 700));
        column->addWidget(text(QStringLiteral("Please select a PDF (.pdf) file to convert."), 14));
        return dialog;
    });
}

QCoro::Task<> PdfConverterPageState::downloadZip() {
    QPointer<PdfConverterPageState> self(this);
    PdfConverterController* controller = m_controller;
    const bool saved = co_await controller->downloadZip();
    if (!saved || !self) co_return;
    QPointer<state::Route> dialog = state::showDialog(self, [] {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("savedDialog"));
        box->setAccessibleName(QStringLiteral("Download complete"));
        box->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(24, 20, 24, 20);
        column->addWidget(text(QStringLiteral("Download complete"), 18, 700));
        column->addWidget(text(QStringLiteral("Your converted PDF pages were saved as a ZIP file."), 14));
        return box;
    });
    // It closes itself after 2 seconds.
    QTimer::singleShot(2000, self, [self, dialog] {
        if (dialog && self) {
            if (auto* navigator = state::Navigator::of(self)) {
                if (navigator->currentRoute() == dialog) navigator->pop();
            }
        }
    });
}
