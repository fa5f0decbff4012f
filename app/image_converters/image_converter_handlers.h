#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "image_converters/image_converter_controller.h"
#include "image_converters/page_form.h"

// The tap handlers of an image converter page (or page state). They forward to the controller's jobs
// and never fail. UI thread only; the controller outlives every page, so a job goes on when its page
// closes and the page is looked at again (through a QPointer) only after the awaits.
namespace morphello {

// The back button: reset the controller, then close the page (pop its nearest navigator). Awaits
// nothing and stops nothing that runs.
void onBackPressed(ImageConverterController* controller, QWidget* page);

// The select button: nothing selected while the dialog is open, then the pick.
QCoro::Task<> onSelectPressed(ImageConverterController* controller);

// The preview box: the pick, awaited, with the current selection left on screen meanwhile.
QCoro::Task<> onPreviewTapped(ImageConverterController* controller);

// The upload placeholder: starts the pick and returns at once.
void onPlaceholderTapped(ImageConverterController* controller);

// The convert button without a result: the conversion, started; the button does not wait for it.
QCoro::Task<> onConvertPressed(ImageConverterController* controller);

// The convert button with a result. The rows that validate their form end here when `formKey`
// reaches no valid form. A written image is reported by the "Download complete" dialog while `page`
// is still shown, and the page is reset. A write that failed is reported by the "Error" snack bar and
// keeps the selection and the result, so that the user can tap "Download" again. A tap while the
// same result is being saved does nothing.
QCoro::Task<> onDownloadPressed(ImageConverterController* controller, QPointer<QWidget> page,
                                const FormKey* formKey);

}  // namespace morphello
