#include "plugins/pdf_rendering/read_ahead.h"

#include <algorithm>
#include <cmath>

#include "contracts/pdf_rendering.h"
#include "plugins/pdf_rendering/helper_calls.h"

using vellum::EncodableList;
using vellum::EncodableMap;
using vellum::EncodableValue;
using vellum::MethodCall;
using vellum::MethodReply;

namespace {

// The pictures of the pages rendered ahead, at 4 bytes a pixel, stay under this: it bounds what the
// helpers hold while they render and what waits here encoded, whatever the document's length.
constexpr uint64_t kWindowPixelBytes = uint64_t(64) << 20;
// And pages are started ahead only while fewer than this many helpers have work, the page the caller
// waits for included. A helper at work on a page holds its bitmap, the codec library's copy and the
// encoded bytes (some 15 MB for a page of the JPG row, 37 MB of the TIFF row), and a document of
// three pages never has more than two going (its second asked and its third ahead): so a long
// document takes no more than a short one.
constexpr size_t kPagesAtWork = 2;

EncodableValue map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap values;
    for (const auto& [key, value] : entries) values.emplace(EncodableValue(key), value);
    return values;
}

// The answer to a render that waited for a page rendered ahead when the document was closed first.
MethodReply closedReply() {
    MethodReply reply;
    reply.kind = MethodReply::Kind::Error;
    reply.errorCode = kUnknownPageError;
    reply.errorMessage = "the document was closed";
    return reply;
}

RenderRequest requestAt(double scale, double widthPoints, double heightPoints, std::string format,
                        int64_t quality) {
    return {int64_t(widthPoints * scale), int64_t(heightPoints * scale), std::move(format), quality};
}

}  // namespace

std::optional<double> scaleFor(double widthPoints, double heightPoints, int64_t width, int64_t height) {
    if (!(widthPoints > 0) || !(heightPoints > 0) || width < 1 || height < 1) return std::nullopt;
    for (const double ratio : {double(width) / widthPoints, double(height) / heightPoints}) {
        for (double unit = 1; unit <= 1e6; unit *= 10) {
            const double scale = std::round(ratio * unit) / unit;
            if (scale > 0 && int64_t(widthPoints * scale) == width && int64_t(heightPoints * scale) == height)
                return scale;
        }
    }
    return std::nullopt;
}

ReadAhead::ReadAhead(int64_t documentId, int64_t pageCount, HelperPool& pool, Send send)
    : m_documentId(documentId), m_pageCount(pageCount), m_pool(pool), m_send(std::move(send)) {}

ReadAhead::~ReadAhead() {
    m_alive.reset();  // replies that the stop below sets off find nothing to write to
    stop();
}

bool ReadAhead::pageSize(int64_t index, std::function<void(PointSize)> done) {
    const auto found = m_entries.find(index);
    if (found == m_entries.end()) return false;
    Entry& ahead = found->second;
    if (ahead.sized) {
        done(ahead.points);
    } else {
        ahead.sizeWaiters.push_back([this, index, generation = m_generation, done = std::move(done)] {
            Entry* e = entry(index, generation);
            done(e ? e->points : std::nullopt);
        });
    }
    return true;
}

bool ReadAhead::render(int64_t index, const RenderRequest& request, Reply done) {
    const auto found = m_entries.find(index);
    const bool hit = found != m_entries.end() && found->second.sized && found->second.request == request &&
                     (found->second.reply || found->second.helper);
    if (!hit) {
        drop();
        return false;
    }
    Entry& ahead = found->second;
    if (ahead.reply) {
        MethodReply reply = std::move(*ahead.reply);
        m_entries.erase(found);
        done(std::move(reply));
        return true;
    }
    ahead.replyWaiters.push_back([this, index, generation = m_generation, done = std::move(done)] {
        Entry* e = entry(index, generation);
        if (!e) return done(closedReply());
        MethodReply reply = std::move(*e->reply);
        m_entries.erase(index);
        done(std::move(reply));
        fill();
    });
    return true;
}

void ReadAhead::asked(int64_t index, double widthPoints, double heightPoints, const RenderRequest& request,
                      bool fromAhead) {
    const std::optional<Asked> before =
        std::exchange(m_last, Asked{index, widthPoints, heightPoints, request});
    if (!fromAhead) {
        // Guessed from two pages, so that a single render (a page's preview) sets nothing going.
        const std::optional<double> scale =
            scaleFor(widthPoints, heightPoints, request.width, request.height);
        const bool follows =
            scale && before && before->index == index - 1 && before->request.format == request.format &&
            before->request.quality == request.quality &&
            requestAt(*scale, before->widthPoints, before->heightPoints, request.format, request.quality) ==
                before->request;
        m_guess.reset();
        if (!follows) return;
        m_guess = Guess{*scale, request.format, request.quality};
    }
    std::erase_if(m_entries, [index](const auto& e) { return e.first < index; });
    fill();
}

void ReadAhead::stop() {
    drop();
    m_guess.reset();
    m_last.reset();
    for (size_t i = 0; i < m_pool.size(); ++i) m_pool[i].cancel(this);
}

size_t ReadAhead::window() const {
    const uint64_t pixelBytes =
        m_last ? uint64_t(m_last->request.width) * uint64_t(m_last->request.height) * 4 : 0;
    const uint64_t byBytes = pixelBytes ? std::max<uint64_t>(kWindowPixelBytes / pixelBytes, 1) : 1;
    return size_t(std::min<uint64_t>({byBytes, kPagesAtWork, m_pool.size()}));
}

void ReadAhead::fill() {
    if (!m_guess || !m_last) return;
    for (int64_t index = m_last->index + 1; index < m_pageCount && m_entries.size() < window(); ++index) {
        if (m_entries.contains(index)) continue;
        PdfHelperProcess* helper = m_pool.busy() < kPagesAtWork ? m_pool.idle() : nullptr;
        if (!helper) return;
        start(index, *helper);
    }
}

void ReadAhead::start(int64_t index, PdfHelperProcess& helper) {
    Entry& ahead = m_entries[index];
    ahead.helper = &helper;
    MethodCall size{pdf_helper::kPageSizeCall,
                    map({{pdf_helper::kDocumentKey, m_documentId}, {pdf_helper::kIndexKey, index}})};
    m_send(
        helper, std::move(size),
        [this, alive = std::weak_ptr<bool>(m_alive), index, generation = m_generation](MethodReply reply) {
            if (alive.lock()) sized(index, generation, std::move(reply));
        },
        this);
}

void ReadAhead::sized(int64_t index, uint64_t generation, MethodReply reply) {
    Entry* ahead = entry(index, generation);
    if (!ahead || !m_guess) return;
    const auto* points = reply.result.get<EncodableList>();
    ahead->sized = true;
    if (reply.kind == MethodReply::Kind::Success && points && points->size() == 2 &&
        (*points)[0].get<double>() && (*points)[1].get<double>()) {
        const double width = *(*points)[0].get<double>(), height = *(*points)[1].get<double>();
        ahead->points = std::pair{width, height};
        ahead->request = requestAt(m_guess->scale, width, height, m_guess->format, m_guess->quality);
    }
    std::vector<std::function<void()>> waiters = std::move(ahead->sizeWaiters);
    const RenderRequest request = ahead->request;
    if (ahead->points && (request.width < 1 || request.height < 1)) {
        // A page of no area renders to no image.
        ahead->helper = nullptr;
        ahead->reply =
            MethodReply{MethodReply::Kind::Success, EncodableValue(std::vector<uint8_t>{}), {}, {}, {}};
        for (auto& waiter : ahead->replyWaiters) waiters.push_back(std::move(waiter));
        ahead->replyWaiters.clear();
    } else if (!ahead->points || request.width > kMaxRenderPixels / request.height) {
        // Left to the caller, who tells what is wrong with it.
        ahead->helper = nullptr;
    } else {
        MethodCall render{pdf_helper::kRenderCall, map({{pdf_helper::kDocumentKey, m_documentId},
                                                        {pdf_helper::kIndexKey, index},
                                                        {pdf_helper::kWidthKey, request.width},
                                                        {pdf_helper::kHeightKey, request.height},
                                                        {pdf_helper::kFormatKey, request.format},
                                                        {pdf_helper::kQualityKey, request.quality}})};
        m_send(
            *ahead->helper, std::move(render),
            [this, alive = std::weak_ptr<bool>(m_alive), index, generation](MethodReply rendered) {
                if (alive.lock()) this->rendered(index, generation, std::move(rendered));
            },
            this);
    }
    for (auto& waiter : waiters) waiter();
    if (!entry(index, generation) || !entry(index, generation)->helper) fill();
}

void ReadAhead::rendered(int64_t index, uint64_t generation, MethodReply reply) {
    Entry* ahead = entry(index, generation);
    if (!ahead) return fill();  // a dropped guess: the helper is free again
    ahead->helper = nullptr;
    ahead->reply = std::move(reply);
    std::vector<std::function<void()>> waiters = std::move(ahead->replyWaiters);
    for (auto& waiter : waiters) waiter();
    fill();
}

ReadAhead::Entry* ReadAhead::entry(int64_t index, uint64_t generation) {
    if (generation != m_generation) return nullptr;
    const auto found = m_entries.find(index);
    return found == m_entries.end() ? nullptr : &found->second;
}

void ReadAhead::drop() {
    ++m_generation;
    std::map<int64_t, Entry> dropped = std::move(m_entries);
    m_entries.clear();
    // Whoever waits for a dropped page hears that it is not known, or that it is closed.
    for (auto& [index, ahead] : dropped) {
        for (auto& waiter : ahead.sizeWaiters) waiter();
        for (auto& waiter : ahead.replyWaiters) waiter();
    }
}
