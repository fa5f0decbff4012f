#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "frame/page.h"

namespace morphello {

// Makes a row's page object.
using PageFactory = std::function<std::shared_ptr<Page>()>;

// One row of the catalogue as it is written down: what `ConverterEntry` is built from.
struct CatalogueRow {
    QString title;
    QString iconAsset;
    PageFactory makePage;
};

// The two halves of the catalogue, in table order: the 19 image conversions, then the 5 PDF ones.
struct Catalogue {
    std::vector<CatalogueRow> imageConverters;
    std::vector<CatalogueRow> pdfConverters;
};

// The application's catalogue.
Catalogue converterCatalogue();

}  // namespace morphello
