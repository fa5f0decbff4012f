#include "frame/page_picture.h"

#include <cmath>
#include <deque>
#include <stdexcept>

#include <QPointer>

#include "frame/picture_image.h"
#include "imaging/transform.h"
#include "services/run_in_worker.h"

namespace morphello {

namespace {

// Decodes at once. Two keep the pool's other work going while a long grid scrolls; a page file
// decoded at full size is large (a TIFF page holds 17 MB of pixels), so few at a time also bound
// what is held while they run.
constexpr int kLanes = 2;

struct Request {
    QString path;
    QSize box;
    QPointer<QObject> owner;
    std::function<void(QImage)> done;
};

std::deque<Request>& queue() {
    static std::deque<Request> requests;
    return requests;
}
int running = 0;

QImage decodeOrNothing(QString path, QSize box) {
    try {
        return decodePagePicture(std::move(path), box);
    } catch (const std::exception&) {
        return {};
    }
}

// One lane: takes the requests in the order they came, passing over those whose owner has gone.
QCoro::Task<> runLane() {
    while (!queue().empty()) {
        Request request = std::move(queue().front());
        queue().pop_front();
        if (!request.owner) continue;
        QImage picture;
        try {
            picture = co_await services::runInWorker(&decodeOrNothing, request.path, request.box);
        } catch (const std::exception&) {
            // No worker could take it: shown as a file that does not decode.
        }
        if (request.owner) request.done(std::move(picture));
    }
    --running;
}

}  // namespace

QImage decodePagePicture(QString path, QSize box) {
    if (box.isEmpty()) throw std::runtime_error("no room to show " + path.toStdString());
    // At least as wide as the box: the picture fitted inside it is never wider.
    const imaging::Image decoded = decodeFirstFrame(path, static_cast<uint32_t>(box.width()));
    const QSize natural = sizeAsShown(decoded);
    QSize target = natural;
    if (natural.width() > box.width() || natural.height() > box.height()) {
        // Width-bound or height-bound, the other side in proportion (halves away from zero).
        const bool byWidth = qint64(natural.width()) * box.height() >= qint64(natural.height()) * box.width();
        target = byWidth ? QSize(box.width(),
                                 int(std::lround(double(natural.height()) * box.width() / natural.width())))
                         : QSize(int(std::lround(double(natural.width()) * box.height() / natural.height())),
                                 box.height());
        target = target.expandedTo(QSize(1, 1));
    }
    QImage picture = pictureToQImage(imaging::resize(
        decoded, uint32_t(target.width()), uint32_t(target.height()), imaging::Interpolation::Average));
    picture.setDevicePixelRatio(double(target.width()) / double(natural.width()));
    return picture;
}

void loadPagePicture(QString path, QSize box, QObject* owner, std::function<void(QImage picture)> done) {
    queue().push_back({std::move(path), box, owner, std::move(done)});
    if (running >= kLanes) return;
    ++running;
    [[maybe_unused]] QCoro::Task<> lane = runLane();
}

}  // namespace morphello
