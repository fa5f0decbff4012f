#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace ui {

// An SVG asset drawn in a box. The box is `size` when given, otherwise the picture's own size.
// With a tint, every drawn pixel takes the tint's colour (the picture's alpha is kept), as when a
// picture's colours are replaced. An asset that is missing or does not parse draws nothing (the
// box stays empty) and `isValid()` is false. UI thread only.
class SvgPicture : public QWidget {
    Q_OBJECT
public:
    explicit SvgPicture(const QString& assetPath, std::optional<QSizeF> size = std::nullopt,
                        std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);
    ~SvgPicture() override;

    bool isValid() const;
    const QString& assetPath() const { return m_assetPath; }
    QSize sizeHint() const override;
    // What the widget draws at its current size (transparent where nothing is drawn).
    QImage render(qreal devicePixelRatio = 1.0) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_assetPath;
    std::optional<QSizeF> m_size;
    std::optional<QColor> m_tint;
    QSvgRenderer* m_renderer = nullptr;
    mutable QImage m_cache;
};

}  // namespace ui
