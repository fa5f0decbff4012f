#pragma once

#include <QAbstractButton>

// The tappable parts of an image converter page that are not the shared buttons: the preview box and
// the placeholder tile inside it. Both are buttons for assistive technology (role and name), take
// focus with Tab and are pressed with Enter or Space. UI thread only.
namespace morphello {

// A button that draws nothing itself: its children show what it is.
class TapTarget : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapTarget(const QString& accessibleName, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The white, rounded preview box: as wide as the page body and 0.4 of the window's height, followed
// as the window changes, without rebuilding what it shows. `content` fills it.
class PreviewBox : public TapTarget {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.4;

    explicit PreviewBox(QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
};

}  // namespace morphello
