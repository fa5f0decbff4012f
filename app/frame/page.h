#pragma once

class QWidget;

namespace morphello {

// A page object: what a catalogue row or a navigation entry shows. The object itself lives for the
// life of the application; its screen is made afresh each time the page is placed on a navigator, so
// one page object can be shown again and again (and what it shows lives in its controller).
class Page {
public:
    virtual ~Page() = default;

    // Makes the page's screen, without a parent; the caller takes ownership. UI thread only.
    virtual QWidget* build() = 0;
};

}  // namespace morphello
