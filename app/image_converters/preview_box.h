#pragma once

#include <QAbstractButton>

// The preview box of an image converter page: a button for assistive technology ("Image preview"),
// taking focus with Tab and pressed with Enter or Space. UI thread only.
namespace morphello {

// The white, rounded preview box: as wide as the page body and 0.4 of the window's height, followed
// as the window changes, without rebuilding what it shows. `content` fills it. Not a ui::TapButton:
// that one makes its children deaf to the mouse, and the placeholder tile inside takes its own taps.
class PreviewBox : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.4;
    static constexpr qreal kCornerRadius = 16;

    explicit PreviewBox(QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
};

}  // namespace morphello
