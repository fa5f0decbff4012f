#include "frame/content_page_observer.h"

#include <utility>

namespace morphello {

ContentPageObserver::ContentPageObserver(std::function<void()> onPop) : m_onPop(std::move(onPop)) {}

void ContentPageObserver::didPop(state::Route*, state::Route* previousRoute) {
    // Only the navigator's own page has nothing under it; routes pushed over it do.
    if (!previousRoute && m_onPop) m_onPop();
}

}  // namespace morphello
