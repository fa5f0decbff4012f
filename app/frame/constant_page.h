#pragma once

#include <memory>

#include "frame/page.h"

namespace morphello {

// The one shared instance of a page without fields (the information pages): every navigation entry
// that opens it hands over the same object.
template <class PageType>
const std::shared_ptr<Page>& constantPage() {
    static const std::shared_ptr<Page> page = std::make_shared<PageType>();
    return page;
}

}  // namespace morphello
