#pragma once

#include <QPointer>
#include <QWidget>

#include "image_converters/image_converter_controller.h"
#include "image_converters/page_form.h"

// The four reactive regions of an image converter page, each a view of the controller's observable
// fields: the preview box, the details chip over it, the converting indicator and the convert button.
// Each builder is meant to run inside its own reactive region (state::Obx), which rebuilds it alone
// when a field it read changes. They hold nothing and write no field. UI thread only.
namespace morphello {

// What the regions of one page read: its row, its controller, its form key (or none) and the page's
// own widget, for the navigator and the dialogs.
struct ImageConverterScreen {
    const ImageConverterRow* row;
    ImageConverterController* controller;
    const FormKey* formKey;
    QPointer<QWidget> page;
};

// The box, 0.4 of the window's height, with the placeholder tile, the picked image or (TIFF rows) the
// conversion's state; with the chip region stacked on it unless the page stacks it itself.
QWidget* buildPreviewArea(const ImageConverterScreen& screen);
// The FileDetailsChip of the controller's five texts; hidden while nothing is selected.
QWidget* buildDetailsChip(const ImageConverterScreen& screen);
// "Converting image..." over an indeterminate bar while a conversion runs, else nothing.
QWidget* buildConvertingIndicator(const ImageConverterScreen& screen);
// The ConvertButton: "Convert to " + target, then "Download " + target.
QWidget* buildConvertButton(const ImageConverterScreen& screen);

// A widget with `chipRegion` laid over `box` in its bottom-right corner; the box keeps its taps
// everywhere else.
QWidget* stackChipRegion(QWidget* box, QWidget* chipRegion);

}  // namespace morphello
