#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/codec/method_codec.h"
#include "plugins/pdf_rendering/helper_pool.h"

// What a render is asked for: its pixel size, format and quality.
struct RenderRequest {
    int64_t width = 0;
    int64_t height = 0;
    std::string format;
    int64_t quality = 0;
    bool operator==(const RenderRequest&) const = default;
};

// The scale k for which a page of `widthPoints` x `heightPoints`, multiplied by k and truncated,
// gives `width` x `height` pixels: the one with the fewest decimals, as a caller that renders at
// a scale of its own would pass it. Nothing for a size that no single scale gives.
std::optional<double> scaleFor(double widthPoints, double heightPoints, int64_t width, int64_t height);

// The pages of one open document rendered ahead. Once two pages in a row have been asked at the
// same scale, format and quality, idle helpers render the pages after the last one asked at those,
// a window of them at a time; a request that matches is answered from there (when its render is
// done), one that does not drops every guess and is the caller's to render. UI thread only.
class ReadAhead {
public:
    using Reply = PdfHelperProcess::Reply;
    // Sends a call about this document to a helper (opening it there first when the helper does
    // not have it); `owner` marks the call for PdfHelperProcess::cancel.
    using Send = std::function<void(PdfHelperProcess& helper, vellum::MethodCall call, Reply reply,
                                    const void* owner)>;
    using PointSize = std::optional<std::pair<double, double>>;

    ReadAhead(int64_t documentId, int64_t pageCount, HelperPool& pool, Send send);
    // Stops, as stop() does.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // False when page `index` (from 0) is not being rendered ahead; otherwise `done` gets its size
    // in points once known, or nothing when the helper could not tell it.
    bool pageSize(int64_t index, std::function<void(PointSize)> done);
    // True when page `index` was rendered ahead as `request` asks: `done` then gets that render's
    // reply once it is there. False otherwise; the guesses are then dropped.
    bool render(int64_t index, const RenderRequest& request, Reply done);
    // Tells of a render asked of page `index` of `widthPoints` x `heightPoints`, after render()
    // answered it (`fromAhead`) or the caller sent it: the window moves on past it.
    void asked(int64_t index, double widthPoints, double heightPoints, const RenderRequest& request,
               bool fromAhead);
    // A helper has answered a render the caller sent: pages may be started ahead again.
    void helperFreed() { fill(); }
    // Drops every guess; the helpers working on one are stopped at once.
    void stop();

private:
    struct Guess {
        double scale;
        std::string format;
        int64_t quality;
    };
    struct Asked {
        int64_t index;
        double widthPoints, heightPoints;
        RenderRequest request;
    };
    struct Entry {
        PdfHelperProcess* helper = nullptr;  // while it works on this page
        bool sized = false;
        PointSize points;
        RenderRequest request;
        std::optional<vellum::MethodReply> reply;
        std::vector<std::function<void()>> sizeWaiters, replyWaiters;
    };

    void fill();
    void start(int64_t index, PdfHelperProcess& helper);
    void sized(int64_t index, uint64_t generation, vellum::MethodReply reply);
    void rendered(int64_t index, uint64_t generation, vellum::MethodReply reply);
    Entry* entry(int64_t index, uint64_t generation);
    void drop();
    size_t window() const;

    int64_t m_documentId;
    int64_t m_pageCount;
    HelperPool& m_pool;
    Send m_send;
    std::optional<Guess> m_guess;
    std::optional<Asked> m_last;
    std::map<int64_t, Entry> m_entries;
    uint64_t m_generation = 0;  // raised when guesses are dropped: late replies to them are ignored
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
