#pragma once

#include <memory>

#include "frame/page.h"
#include "pdf_converters/pdf_converter_page.h"
#include "state/controller.h"

namespace morphello {

// The page object of a row: makes a fresh state, with the row's controller from the registry.
template <class Controller>
class PdfConverterPage : public morphello::Page {
public:
    QWidget* build() override {
        return new PdfConverterPageState(state::put<Controller>(std::make_unique<Controller>()));
    }
};

class PdfToPngPage final : public PdfConverterPage<PdfToPngController> {};
class PdfToJpgPage final : public PdfConverterPage<PdfToJpgController> {};
class PdfToGifPage final : public PdfConverterPage<PdfToGifController> {};
class PdfToTiffPage final : public PdfConverterPage<PdfToTiffController> {};
class PdfToBmpPage final : public PdfConverterPage<PdfToBmpController> {};

}  // namespace morphello
