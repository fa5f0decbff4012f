#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QVariantAnimation;

namespace ui {

// A flat title bar in the theme's title-bar style: an optional leading widget (back or menu
// button), the title (text or any widget) centred across the whole bar, optional trailing widgets.
// Each part takes the width its present content asks for: a title or trailing text that changes is
// placed again.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent = nullptr);

    void setTitle(const QString& text);  // in the theme's title text style
    void setTitleWidget(QWidget* title);
    void setLeading(QWidget* leading);
    void addTrailing(QWidget* trailing);
    void setBackground(const QColor& color);
    QWidget* titleWidget() const { return m_title; }
    QWidget* leading() const { return m_leading; }
    QSize sizeHint() const override;

    // The usual leading buttons: "arrow_back" and "menu" icon buttons, objectName "back" / "menu".
    static QWidget* backButton(const QString& tooltip = {});
    static QWidget* menuButton(const QString& tooltip = {});

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_title;
    QPointer<QWidget> m_leading;
    QHBoxLayout* m_trailing;
    QColor m_background;
};

// A page: background colour, an optional title bar on top, the body under it, and an optional
// drawer that slides in from the left over the page (and its title bar) behind a scrim. A tap on
// the scrim closes the drawer. The drawer keeps its own width (its size hint), at most the page's.
class Scaffold : public QWidget {
    Q_OBJECT
public:
    explicit Scaffold(QWidget* parent = nullptr);

    void setBackground(const QColor& color);
    void setTitleBar(QWidget* titleBar);
    void setBody(QWidget* body);
    void setDrawer(QWidget* drawer);
    QWidget* titleBar() const { return m_titleBar; }
    QWidget* body() const { return m_body; }
    QWidget* drawer() const { return m_drawer; }

    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const { return m_drawerOpen; }

    // The nearest scaffold that encloses `widget` (or is it), or nullptr.
    static Scaffold* of(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void setDrawerPosition(qreal openness);

    QColor m_background;
    QPointer<QWidget> m_titleBar;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_drawer;
    QWidget* m_scrim;
    QVariantAnimation* m_drawerAnimation;
    qreal m_openness = 0;
    bool m_drawerOpen = false;
};

}  // namespace ui
