#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "frame/action_button.h"

namespace morphello {

struct ConvertButtonFields {
    bool hasFile = false;
    bool isConverted = false;   // the download phase
    bool isConverting = false;  // busy in the convert phase
    bool isSaving = false;      // busy in the download phase
    QString targetLabel{};      // "JPG", "PNG", ...
    QString sourceLabel{};      // the word the "File required" dialog names
    std::function<void()> onConvert{};
    std::function<void()> onDownload{};
};

// The fields of the one ActionButton a ConvertButton is: "Convert to " + target (green with
// sparkles, or white with a grey border without a file) or "Download " + target (blue with a
// download arrow); busy while converting or saving in its phase. A tap without a file shows the
// "File required" dialog instead of converting or downloading.
ActionButtonFields convertButtonFields(const ConvertButtonFields& fields,
                                       std::function<void()> showFileRequired);

// The two-phase button under a page's preview, rebuilt from its fields (it holds no state). UI thread.
class ConvertButton : public ActionButton {
    Q_OBJECT
public:
    explicit ConvertButton(ConvertButtonFields fields, QWidget* parent = nullptr);
};

// The "File required" alert on the navigator nearest to `context`: "Please select a " +
// formatDescriptor(sourceLabel) + " file to continue." and "OK"; a tap outside closes it too.
void showFileRequiredDialog(const QWidget* context, const QString& sourceLabel);

}  // namespace morphello
