/*
 * Each build makes a new home page from the default catalogue.
 */
#include "frame/home_page.h"

#include "frame/home_page_state.h"

namespace morphello {

QWidget* HomePage::build() {
    return new HomePageState();
}

}  // namespace morphello
