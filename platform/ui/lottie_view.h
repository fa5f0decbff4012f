#pragma once

#include <memory>
#include <optional>

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace rlottie {
class Animation;
}

namespace ui {

// A Lottie (JSON) animation asset played with rlottie, fitted by contain into `size` logical
// pixels. It starts by itself and loops forward; `framesPerSecond` overrides the file's own rate.
// Its timer runs only while the widget is visible, so a hidden player costs no CPU. A missing or
// unreadable asset draws nothing. UI thread only.
class LottieView : public QWidget {
    Q_OBJECT
public:
    explicit LottieView(const QString& assetPath, QSize size,
                        std::optional<double> framesPerSecond = std::nullopt, QWidget* parent = nullptr);
    ~LottieView() override;

    // Every drawn pixel in `tint` (the animation's alpha kept), or the animation's own colours.
    void setTint(std::optional<QColor> tint);

    bool isValid() const { return m_animation != nullptr; }
    bool isRunning() const { return m_timer.isActive(); }
    int frame() const { return m_frame; }
    int frameCount() const;
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();

    std::unique_ptr<rlottie::Animation> m_animation;
    QSize m_size;
    QTimer m_timer;
    int m_frame = 0;
    QImage m_buffer;
    std::optional<QColor> m_tint;
};

}  // namespace ui
