#pragma once

#include <functional>

#include "state/navigator.h"

namespace morphello {

// Observer of the home page's content-area navigator: calls `onPop` when the navigator's only page
// is popped; a pop of a route pushed over that page calls nothing.
class ContentPageObserver : public state::NavigatorObserver {
public:
    explicit ContentPageObserver(std::function<void()> onPop);
    void didPop(state::Route* route, state::Route* previousRoute) override;

private:
    std::function<void()> m_onPop;
};

}  // namespace morphello
