#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include "frame/text_style.h"

class QLabel;

namespace morphello {

struct ActionButtonFields {
    QString label{};
    std::optional<QColor> backgroundColor{};  // absent: #2BB967
    std::function<void()> onPressed;          // absent: the button is disabled
    std::optional<QColor> borderColor{};      // absent: black at 10 %
    QString svgAsset{};                       // a picture left of the label, tinted with svgColor
    std::optional<QColor> svgColor{};         // absent: white
    bool isLoading = false;                   // busy: the white upload animation, taps do nothing
    QString icon{};                           // a Material icon name left of the label (size 18)
    std::optional<QColor> iconColor{};
    TextStyle textStyle{};  // merged over white, 14, semi-bold
};

// The full-width, 54-pixel-high button of the converter pages, built from its fields on every
// rebuild (it holds no state). To assistive technology it is a button named by its label; it takes
// the focus with Tab and is pressed with Space, Enter or Return. While busy or without onPressed it is
// disabled (its fill at 65 %). UI thread only.
class ActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ActionButton(ActionButtonFields fields, QWidget* parent = nullptr);

    const ActionButtonFields& fields() const { return m_fields; }
    QColor fillColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ActionButtonFields m_fields;
    QLabel* m_label = nullptr;
};

}  // namespace morphello
