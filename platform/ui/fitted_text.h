#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace ui {

// One line of text that, when it is wider than the widget, is drawn at a smaller font size (down
// to `minimumPixelSize`) and, when it still does not fit, cut with an ellipsis.
class FittedText : public QWidget {
    Q_OBJECT
public:
    explicit FittedText(const QString& text, const QFont& font, const QColor& color = Qt::black,
                        Qt::Alignment alignment = Qt::AlignCenter, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setMinimumPixelSize(int pixelSize);
    // The font and the (possibly elided) text drawn at the current width.
    QFont fittedFont() const;
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment;
    int m_minimumPixelSize = 8;
};

}  // namespace ui
