#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

namespace ui {

// A horizontally paging gallery of zoomable pictures. Each page shows its picture on a white,
// rounded card set in from the view's edges, clipped to the card's corners. A page opens at the
// scale at which its picture is contained in the card; it cannot be made smaller than that and can
// be enlarged up to 4 times the scale at which it covers the card (wheel or double click; a drag
// pans a zoomed picture). Unzoomed, a horizontal drag pages; past either end the drag gives way and
// bounces back. Pictures are loaded by `loader` when their page comes into view (the current page
// and its neighbours are kept). From the keyboard: Left/Right page (or move a zoomed picture, as
// Up/Down do), Page Up/Page Down and Home/End page, + and - zoom, 0 returns to the contained scale;
// other keys go to the parent. UI thread only.
class GalleryView : public QWidget {
    Q_OBJECT
public:
    using ImageLoader = std::function<QImage(int index)>;

    GalleryView(int count, ImageLoader loader, int initialIndex = 0, QWidget* parent = nullptr);

    int count() const { return m_count; }
    int currentIndex() const { return m_current; }
    void setBackground(const QColor& color);
    void setPageInsets(const QMargins& insets);

    // The current page's scale (view pixels per picture pixel) and its limits.
    double scale() const { return m_scale; }
    double minimumScale() const;
    double maximumScale() const;
    // Sets the current page's scale, kept within the limits, about `focus` (view coordinates;
    // the card's centre when omitted).
    void setScale(double scale, std::optional<QPointF> focus = std::nullopt);
    // Moves to `index` (kept within the pages); `pageChanged` follows once the view has settled.
    void goToPage(int index, bool animated = true);
    // Whether the picture of `index` is loaded now.
    bool isLoaded(int index) const { return m_images.count(index) > 0; }
    // The card of the current page, in view coordinates.
    QRectF cardRect() const;

signals:
    // The view has settled on another page.
    void pageChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const QImage& image(int index);
    QSizeF imageSize(int index);
    QSizeF loadedSize(int index) const;
    void resetZoom();
    void clampPan();
    void settle(int target);
    void dropFarImages();

    int m_count;
    ImageLoader m_loader;
    int m_current;
    std::map<int, QImage> m_images;
    QColor m_background = Qt::transparent;
    QMargins m_insets{16, 48, 16, 48};
    double m_scale = 1.0;
    QPointF m_pan;        // offset of the picture's centre from the card's centre
    double m_offset = 0;  // paging drag, in pixels (positive: towards the previous page)
    QVariantAnimation m_settle;
    int m_settleTarget = 0;
    bool m_dragging = false;
    bool m_panning = false;
    QPointF m_lastPos;
};

}  // namespace ui
