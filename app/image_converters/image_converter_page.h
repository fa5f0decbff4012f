#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "frame/page.h"
#include "image_converters/image_converter_controller.h"
#include "image_converters/page_form.h"
#include "state/controller.h"

// The pages of the image rows. Seventeen rows keep their controller and form key in the page object,
// which the catalogue makes once at start (registering the controller then); "PNG To JPG" and
// "JPG To PNG" keep them in a page state that is made each time the page is placed on screen. Either
// way the screen is the same: title bar, preview box with the details chip, select button, converting
// indicator and convert button. UI thread only.
namespace morphello {

// Fills `page` with the screen of `row` over `controller`; `formKey` (or none) keys the form around
// the body.
void buildImageConverterScreen(QWidget* page, const ImageConverterRow& row,
                               ImageConverterController* controller, const FormKey* formKey);

// Registers a row's controller: makes one and hands back the instance the registry holds.
using RegisterController = std::function<ImageConverterController*()>;

// A page object holding its row's controller and, on fourteen pages, a form key.
class ImageConverterPage : public Page {
public:
    ImageConverterPage(const ImageConverterRow& row, const RegisterController& registerController);

    QWidget* build() override;
    ImageConverterController* controller() const { return m_controller; }
    const FormKey* formKey() const { return m_formKey ? &*m_formKey : nullptr; }
    const ImageConverterRow& row() const { return m_row; }

private:
    const ImageConverterRow& m_row;
    ImageConverterController* m_controller = nullptr;
    std::optional<FormKey> m_formKey;
};

// The page state of the two rows that have one: it registers the controller (the registry hands back
// the one of an earlier opening) and makes its own form key, then shows the screen. Discarded when the
// page leaves the screen; nothing is reset or stopped then.
class ImageConverterPageState : public QWidget {
    Q_OBJECT
public:
    ImageConverterPageState(const ImageConverterRow& row, const RegisterController& registerController,
                            QWidget* parent = nullptr);
    ImageConverterController* controller() const { return m_controller; }
    const FormKey& formKey() const { return m_formKey; }

private:
    ImageConverterController* m_controller;
    FormKey m_formKey;
};

template <class Controller>
ImageConverterController* registerRowController() {
    return state::put<Controller>(std::make_unique<Controller>());
}

// The named pages: thin entries over the row table.
template <ImageRow Row>
class ImageRowPage final : public ImageConverterPage {
public:
    ImageRowPage()
        : ImageConverterPage(imageConverterRow(Row), &registerRowController<ImageRowController<Row>>) {}
};

template <ImageRow Row>
class ImageRowPageState final : public ImageConverterPageState {
public:
    ImageRowPageState()
        : ImageConverterPageState(imageConverterRow(Row), &registerRowController<ImageRowController<Row>>) {}
};

// A page object without fields: each build makes a new page state.
template <ImageRow Row>
class ImageRowStatePage final : public Page {
public:
    QWidget* build() override { return new ImageRowPageState<Row>; }
};

using PngToJpgPage = ImageRowStatePage<ImageRow::PngToJpg>;
using JpgToPngPage = ImageRowStatePage<ImageRow::JpgToPng>;
using JpgToWebpPage = ImageRowPage<ImageRow::JpgToWebp>;
using BmpToPngPage = ImageRowPage<ImageRow::BmpToPng>;
using PngToBmpPage = ImageRowPage<ImageRow::PngToBmp>;
using JpgToBmpPage = ImageRowPage<ImageRow::JpgToBmp>;
using BmpToJpgPage = ImageRowPage<ImageRow::BmpToJpg>;
using TiffToPngPage = ImageRowPage<ImageRow::TiffToPng>;
using TiffToJpgPage = ImageRowPage<ImageRow::TiffToJpg>;
using PngToTiffPage = ImageRowPage<ImageRow::PngToTiff>;
using JpgToTiffPage = ImageRowPage<ImageRow::JpgToTiff>;
using PngToGifPage = ImageRowPage<ImageRow::PngToGif>;
using JpgToGifPage = ImageRowPage<ImageRow::JpgToGif>;
using GifToPngPage = ImageRowPage<ImageRow::GifToPng>;
using GifToJpgPage = ImageRowPage<ImageRow::GifToJpg>;
using IcoToPngPage = ImageRowPage<ImageRow::IcoToPng>;
using IcoToJpgPage = ImageRowPage<ImageRow::IcoToJpg>;
using PngToIcoPage = ImageRowPage<ImageRow::PngToIco>;
using GifToIcoPage = ImageRowPage<ImageRow::GifToIco>;

using PngToJpgPageState = ImageRowPageState<ImageRow::PngToJpg>;
using JpgToPngPageState = ImageRowPageState<ImageRow::JpgToPng>;

// The page object of a row, made as the catalogue makes it.
std::shared_ptr<Page> makeImageConverterPage(ImageRow row);

}  // namespace morphello
