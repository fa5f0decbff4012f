#pragma once

#include <QImage>

#include "imaging/codecs.h"

// Encoding rendered pages for the plug-in. `page` is what the renderer gave: 32-bit ARGB, not
// premultiplied, transparent where the page draws nothing.
namespace pdf_helper {

// Keeps the buffer the pages' pixels are copied into from one page to the next, as long as they
// keep their size: the pages of a document mostly share one. A buffer taken anew for every page
// would be cleared for nothing (the copy writes every byte of it), and the holes it leaves between
// pages are split by the renderer's own allocations, so that the heap grows with the number of
// pages until it holds room for a few pages' buffers.
class PageEncoder {
public:
    // RGBA PNG; the transparent background stays transparent. `quality` (0 to 100) sets the
    // compression effort as Qt's PNG writer maps it, the fastest level at the least.
    imaging::Bytes png(QImage page, int quality);
    // The page over white, as a baseline JPEG of `quality` (0 to 100).
    imaging::Bytes jpeg(QImage page, int quality);
    // Lets the buffer go, for a helper that has nothing to do for now.
    void release() { m_pixels = imaging::Image(); }

private:
    const imaging::Image& pixelsOf(const QImage& page, uint8_t channels);

    imaging::Image m_pixels;
};

}  // namespace pdf_helper
