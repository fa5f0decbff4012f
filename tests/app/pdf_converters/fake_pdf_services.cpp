/*
 * Test doubles for the PDF jobs. One is a rasteriser that logs every call into `calls` and answers
 * from the `documents` map. The other is a services object rooted in a temporary directory.
 * openPdf hands out increasing ids and records in m_open which path each id opened. loadPage and
 * renderPage look the document up again through that map, so pages can only be loaded or rendered
 * between openPdf and closePdf of their document. The services take dialog answers, folders, the
 * clock and hooks from public fields that the tests set.
 */
#include "fake_pdf_services.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>

#include "engine/module/channel_error.h"

using services::RenderFormat;

namespace {

// Every byte is set to 40, so the 4x3 picture is a uniform dark grey whatever size was asked for.
// With four channels, the alpha of the first pixel is then cleared.
imaging::Bytes smallPicture(RenderFormat format) {
    imaging::Image image = imaging::makeImage(4, 3, format == RenderFormat::Png ? 4 : 3);
    auto& data = image.frames[0].data;
    for (size_t i = 0; i < data.size(); ++i) data[i] = 40;
    if (format == RenderFormat::Png) {
        data[3] = 0;  // the first pixel is transparent, as a page's blank background is
        return imaging::encodePng(image);
    }
    return imaging::encodeJpeg(image);
}

// A white page with a title bar and grey lines of "text", numbered, on a transparent background in PNG.
imaging::Bytes drawnPage(int number, int width, int height, RenderFormat format) {
    // The canvas is a third of the requested size, but at least 8x8. For example, a request of
    // 918x1188 gives 306x396, with a margin of 30 and a title bar 28 high.
    QImage page(std::max(width / 3, 8), std::max(height / 3, 8), QImage::Format_ARGB32);
    page.fill(format == RenderFormat::Png ? Qt::transparent : Qt::white);
    QPainter painter(&page);
    const int margin = page.width() / 10;
    painter.fillRect(margin, margin, page.width() - 2 * margin, page.height() / 14, QColor(0x21, 0x96, 0xF3));
    // Lines start below the title bar and repeat every thirtieth of the height. Their length
    // cycles through three, four or five fifths of the text width, chosen by (y/7)%3.
    for (int y = margin + page.height() / 10; y < page.height() - margin; y += page.height() / 30) {
        painter.fillRect(margin, y, (page.width() - 2 * margin) * (3 + (y / 7) % 3) / 5,
                         page.height() / 90 + 1, QColor(0x60, 0x60, 0x60));
    }
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("sans"), page.height() / 12));
    painter.drawText(page.rect(), Qt::AlignCenter, QString::number(number));
    // The painter is ended before saving so that all drawing has reached the image.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG cannot hold the transparent fill, which is why the fill above is white for any format
    // other than PNG.
    page.save(&buffer, format == RenderFormat::Png ? "PNG" : "JPEG");
    return imaging::Bytes(bytes.begin(), bytes.end());
}

}  // namespace

// A path missing from `documents`, or marked damaged, throws MethodCallError with the code
// "open-failed". The call has already been logged by then.
QCoro::Task<services::PdfDocument> RecordingRasterizer::openPdf(QString path) {
    calls << "openPdf " + path;
    const auto document = documents.find(path);
    if (document == documents.end() || document->second.damaged) {
        throw vellum::client::MethodCallError("open-failed",
                                              "cannot open the PDF document " + path.toStdString(), {});
    }
    const int64_t id = m_nextId++;
    m_open[id] = path;
    co_return services::PdfDocument{id, int(document->second.pages.size())};
}

QCoro::Task<services::PdfPage> RecordingRasterizer::loadPage(services::PdfDocument document, int number) {
    calls << "loadPage " + QString::number(number);
    // Page numbers are 1-based. at() throws for a document id that is not open or a page number
    // outside the page list.
    const QSizeF size = documents.at(m_open.at(document.id)).pages.at(size_t(number - 1));
    // Packs the document id and page number into one id; for example, document 2, page 5 gives
    // 2005. renderPage splits it again with / 1000 and % 1000.
    const int64_t id = document.id * 1000 + number;
    co_return services::PdfPage{id, size.width(), size.height()};
}

QCoro::Task<std::optional<services::RenderedImage>> RecordingRasterizer::renderPage(
    services::PdfPage page, double width, double height, RenderFormat format, int quality) {
    calls << QString("renderPage %1 x %2 %3 %4")
                 .arg(int64_t(width))
                 .arg(int64_t(height))
                 .arg(format == RenderFormat::Png ? "png" : "jpeg")
                 .arg(quality);
    const int number = int(page.id % 1000);
    // onRender runs before the renderNothing check, so a test can act as each page renders,
    // including pages that then give no image.
    if (onRender) onRender(number);
    if (documents.at(m_open.at(page.id / 1000)).renderNothing.contains(number)) co_return std::nullopt;
    if (drawPages)
        co_return services::RenderedImage{drawnPage(number, int(width), int(height), format), int(width),
                                          int(height)};
    // The reported width and height are the requested ones, even though the encoded picture is
    // 4x3.
    co_return services::RenderedImage{smallPicture(format), int(width), int(height)};
}

QCoro::Task<> RecordingRasterizer::closePdfPage(services::PdfPage) {
    calls << "closePdfPage";
    co_return;
}

QCoro::Task<> RecordingRasterizer::closePdf(services::PdfDocument document) {
    calls << "closePdf";
    // Removing the id means any later loadPage or renderPage on this document throws from
    // m_open.at.
    m_open.erase(document.id);
    co_return;
}

// root is a QTemporaryDir, so its files are removed together with the object. Only tmp is created.
FakePdfServices::FakePdfServices() {
    temporary = root.filePath("tmp");
    QDir().mkpath(temporary);
    downloads = root.filePath("Downloads");
}

QCoro::Task<std::optional<QString>> FakePdfServices::pickPdfFile() const {
    // pickFails throws before an answer is used up. Otherwise each call takes the next answer, and
    // nullopt once they run out.
    if (pickFails) throw std::runtime_error("the dialog could not be shown");
    if (m_picks >= pickAnswers.size()) co_return std::nullopt;
    co_return pickAnswers[m_picks++];
}

std::optional<QString> FakePdfServices::folder(services::KnownFolder folder) const {
    switch (folder) {
        case services::KnownFolder::Temporary: return temporary;
        case services::KnownFolder::Downloads: return downloads;
        default: return std::nullopt;
    }
}

QCoro::Task<std::optional<imaging::Bytes>> FakePdfServices::runPageWorker(PageWorker worker,
                                                                          imaging::Bytes page) const {
    // The worker runs synchronously inside the coroutine, so its result or exception reaches the
    // awaiting caller straight away.
    co_return worker(std::move(page));
}

QCoro::Task<imaging::Bytes> FakePdfServices::encodeZip(archive::MemoryZip entries, int level) const {
    if (onEncodeZip) onEncodeZip();
    // The hook runs first and then the base-class encoding runs, so a test can observe or change
    // state at that point while the archive is still built for real.
    co_return co_await PdfJobServices::encodeZip(std::move(entries), level);
}
