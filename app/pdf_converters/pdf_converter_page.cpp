/*
 * Builds the converter screen of one PDF row around its controller, under a title bar of "PDF", an
 * arrow and the row's target word. The body comes from buildBody inside a state::Obx and is one of
 * three views picked from the controller's fields: progress while converting, a grid of page cells
 * once pages are listed, and otherwise the pick view. A tapped cell pushes a PageGalleryPage over
 * the controller's page list. "Download ZIP" runs the controller's downloadZip and shows the saved
 * dialog only if the page is still on its navigator's stack. The back button and the destructor
 * hand their resets to the controller.
 */
#include "pdf_converters/pdf_converter_page.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "frame/action_button.h"
#include "frame/convert_button.h"
#include "frame/saved_dialog.h"
#include "frame/upload_placeholder.h"
#include "frame/window_height_share.h"
#include "pdf_converters/page_views.h"
#include "pdf_converters/pdf_job_services.h"
#include "pdf_converters/pdf_progress_text.h"
#include "state/navigator.h"
#include "state/obx.h"
#include "ui/grid_view.h"
#include "ui/progress.h"
#include "ui/scaffold.h"
#include "ui/svg_picture.h"
#include "ui/tap_button.h"
#include "ui/theme.h"

namespace {

const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kBlue(0x21, 0x96, 0xF3);
constexpr char kZipSavedMessage[] = "Your converted PDF pages were saved as a ZIP file.";

// Weight defaults to 400; the font comes from the current theme.
QLabel* text(const QString& content, int pixelSize, int weight = 400) {
    auto* label = new QLabel(content);
    label->setFont(ui::Theme::current().font(pixelSize, weight));
    return label;
}

}  // namespace

PdfConverterPageState::PdfConverterPageState(PdfConverterController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("pdfConverterPage"));
    // The renderer's helpers start while the user picks a file, so that the first page's image
    // does not wait for them.
    PdfJobServices::instance().rasterizer().startHelpers();
    auto* scaffold = new ui::Scaffold;
    auto* bar = new ui::TitleBar;
    QWidget* back = ui::TitleBar::backButton(QStringLiteral("Back"));
    // The click is connected only when the back widget is a QAbstractButton.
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
    // buildBody reads the controller's fields with calls (isConverting(), progress()) and not with
    // peek, unlike buildPageCell.
    scaffold->setBody(new state::Obx([this] { return buildBody(); }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

PdfConverterPageState::~PdfConverterPageState() {
    // Stops any conversion still running and clears its results.
    m_controller->resetOnDispose();
}

void PdfConverterPageState::onBackPressed() {
    m_controller->resetOnBack();
    // The reset runs even when there is no navigator to pop.
    if (auto* navigator = state::Navigator::of(this)) navigator->pop();
}

QWidget* PdfConverterPageState::buildBody() {
    // Converting takes precedence over results, so pages listed mid-run show only as a count until
    // the run ends.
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
    // The page text is built from the number of pages listed so far, not from the progress value.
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
    // The grid's count is fixed when the view is built; buildPageCell guards against a list that
    // has shrunk since then.
    const int count = int(m_controller->pages.size());
    auto* grid = new ui::GridView(
        count, [this](int index) { return buildPageCell(index); },
        [](int) {
            return ui::GridLayout{2, 12, 0.75};
        });
    grid->setObjectName(QStringLiteral("resultsGrid"));
    // A cell holds its decoded page: only those in view, and a row either side, exist.
    grid->keepOnlyNear(1);
    column->addWidget(grid, 1);
    morphello::ActionButtonFields fields{
        .label = QStringLiteral("Download ZIP"),
        .onPressed = [this] { [[maybe_unused]] QCoro::Task<> started = downloadZip(); },
        .isLoading = m_controller->isSaving(),
    };
    // Other rows keep the button's default colour.
    if (m_controller->row().blueDownloadButton) fields.backgroundColor = kBlue;
    auto* download = new morphello::ActionButton(std::move(fields));
    download->setObjectName(QStringLiteral("downloadZip"));
    column->addWidget(download);
    return view;
}

QWidget* PdfConverterPageState::buildPageCell(int index) {
    const QList<QString>& pages = m_controller->pages.peek();
    // An index past the current list gives an empty widget and no cell.
    if (index >= pages.size()) return new QWidget;
    const bool plain = m_controller->row().plainCell;
    // One row flag sets both the white background and the broken-image icon.
    auto* cell = new PageCell(pages.at(index), index, {plain, plain});
    connect(cell, &QAbstractButton::clicked, this, [this, index] { openGallery(index); });
    return cell;
}

void PdfConverterPageState::openGallery(int index) {
    PdfConverterController* controller = m_controller;
    if (auto* navigator = state::Navigator::of(this)) {
        // The route builder captures the controller and not the page. The gallery holds the
        // controller's list, which outlives the page.
        navigator->push([controller, index] { return new PageGalleryPage(controller->pages, index); });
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
    new morphello::WindowHeightShare(area, 0.4);
    connect(area, &QAbstractButton::clicked, this,
            [this] { [[maybe_unused]] QCoro::Task<> started = m_controller->pickPdf(); });
    auto* centre = new QVBoxLayout(area);
    // A preview thumbnail comes first. A pick with no preview shows the animated placeholder, and
    // with no pick the grey select icon shows.
    const std::optional<QString> preview = m_controller->previewFile();
    QWidget* shown;
    if (preview) {
        shown = buildPdfPageThumbnail(preview);
    } else if (m_controller->pickTest()) {
        shown = new morphello::UploadPlaceholder({.width = 100, .height = 100, .animated = true});
    } else {
        shown = new ui::SvgPicture(QStringLiteral("assets/svg/image_select.svg"), QSizeF(100, 100), kGrey);
        shown->setObjectName(QStringLiteral("imageSelect"));
    }
    centre->addWidget(shown, 0, Qt::AlignCenter);
    column->addWidget(area);

    // The whole pick area and this button both call pickPdf.
    auto* select = new morphello::ActionButton({
        .label = QStringLiteral("Select Pdf File"),
        .backgroundColor = QColor(Qt::white),
        .onPressed = [this] { [[maybe_unused]] QCoro::Task<> started = m_controller->pickPdf(); },
        .borderColor = kGrey,
        .svgAsset = QStringLiteral("assets/svg/pick_image.svg"),
        .svgColor = QColor(Qt::black),
        .textStyle = {.color = QColor(Qt::black)},
    });
    select->setObjectName(QStringLiteral("selectPdfFile"));
    column->addWidget(select);

    // The pick view never shows a converted state, so the button's download action does nothing
    // here.
    column->addWidget(new morphello::ConvertButton({
        .hasFile = m_controller->pickTest(),
        .isConverted = false,
        .isConverting = m_controller->isConverting(),
        .targetLabel = QString::fromLatin1(m_controller->row().targetWord),
        .sourceLabel = QStringLiteral("PDF"),
        .onConvert = [this] { [[maybe_unused]] QCoro::Task<> started = m_controller->convertPdf(); },
        .onDownload = [] {},
    }));
    column->addStretch();
    return view;
}

bool PdfConverterPageState::isStillShown() const {
    // On its navigator's stack, also under another route (the gallery); a page popped is not, even
    // while its closing transition runs.
    const state::Navigator* navigator = state::Navigator::of(this);
    // A page with no navigator counts as not shown.
    if (!navigator) return false;
    const QList<state::Route*> routes = navigator->routes();
    return std::any_of(routes.begin(), routes.end(), [this](const state::Route* route) {
        const QWidget* content = route->content();
        return content && (content == this || content->isAncestorOf(this));
    });
}

QCoro::Task<> PdfConverterPageState::downloadZip() {
    // The page may be destroyed while the save is awaited. The QPointer then reads null and no
    // dialog opens.
    QPointer<PdfConverterPageState> self(this);
    const bool saved = co_await m_controller->downloadZip();
    // No dialog for a page that was left meanwhile.
    if (saved && self && self->isStillShown())
        morphello::showSavedDialog(self, QString::fromUtf8(kZipSavedMessage));
}
