#pragma once

#include <QImage>
#include <QWidget>

#include "image_converters/image_converter_controller.h"

namespace morphello {

// A converted result drawn from its bytes: at its natural size, reduced to fit when larger, centred,
// with rounded corners. The bytes are decoded in a background worker; until then, and for bytes that
// do not decode, nothing is drawn. UI thread only.
class ResultImage : public QWidget {
    Q_OBJECT
public:
    explicit ResultImage(ConvertedBytes bytes, QWidget* parent = nullptr);
    bool isDecoded() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> decode(ConvertedBytes bytes);
    QImage m_image;
};

}  // namespace morphello
