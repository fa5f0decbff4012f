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
// bounces back. Pictures come from the owner: the view asks `request` for the current page and its
// neighbours, at the size of the card in physical pixels (and the current one again at a zoomed
// size when zooming shows more pixels than it holds), and the owner answers with `setPicture`,
// whenever the picture is ready; meanwhile the card is empty. Only those three pages' pictures are
// kept: `pictureReleased` tells the owner when one is dropped, or no longer wanted. The pictures'
// device pixel ratio gives their size for the zoom (size / devicePixelRatio). From the keyboard: Left/Right
// page (or move a zoomed picture, as Up/Down do), Page Up/Page Down and Home/End page, + and - zoom, 0
// returns to the contained scale; other keys go to the parent. UI thread only.
class GalleryView : public QWidget {
    Q_OBJECT
public:
    using PictureRequest = std::function<void(int index, QSize box)>;

    GalleryView(int count, PictureRequest request, int initialIndex = 0, QWidget* parent = nullptr);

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
    // The picture of a page asked for; ignored unless the page is the current one or a neighbour. A
    // null image stands for a picture that cannot be shown. A picture that replaces one of the same
    // page keeps that one's size for the zoom.
    void setPicture(int index, QImage picture);
    // The pages changed: `count` pages now (the current one kept within them), every picture dropped
    // and asked for again.
    void resetPages(int count);
    // Whether the picture of `index` is here now.
    bool isLoaded(int index) const { return m_images.count(index) > 0; }
    // The card of the current page, in view coordinates.
    QRectF cardRect() const;

signals:
    // The view has settled on another page.
    void pageChanged(int index);
    // The picture of `index`, or the request for it, is no longer wanted.
    void pictureReleased(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const QImage& image(int index) const;
    QSizeF loadedSize(int index) const;
    // Asks for the pictures of the current page and its neighbours that are missing or smaller than
    // `box` needs (the current page's zoomed size, when larger).
    void requestNear();
    void request(int index, QSize box);
    void resetZoom();
    void clampPan();
    void settle(int target);
    void dropFarImages();

    int m_count;
    PictureRequest m_request;
    int m_current;
    std::map<int, QImage> m_images;
    std::map<int, QSize> m_requested;  // the box last asked for, per page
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
