#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace ui {

// Material Icons by name ("search", "search_off", "menu", "arrow_back", ...), drawn from the
// Material Icons font of the system (fonts-material-design-icons-iconfont) with the names of its
// codepoints list. The font is loaded on first use. UI thread only.

// The glyph of the icon `name`, or an empty string when the name or the font is unknown.
QString iconGlyph(const QString& name);
// The icon font at `pixelSize` logical pixels.
QFont iconFont(int pixelSize);

// One icon glyph in a square of `size` logical pixels. An unknown name draws nothing.
class Icon : public QWidget {
    Q_OBJECT
public:
    explicit Icon(const QString& name, int size = 24, const QColor& color = Qt::black,
                  QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_glyph;
    int m_size;
    QColor m_color;
};

// A round, flat button showing one icon, with an optional tooltip (shown when the pointer rests on
// it). It shows no hover or press tint of its own (the theme's tints are transparent). The tooltip
// given here is also its accessible name; one without a tooltip needs setAccessibleName (a short
// description of what it does).
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit IconButton(const QString& name, const QString& tooltip = {}, int iconSize = 24,
                        const QColor& color = Qt::black, QWidget* parent = nullptr);

    const QString& iconName() const { return m_name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter and Return press it too, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_name;
    QString m_glyph;
    int m_iconSize;
    QColor m_color;
};

}  // namespace ui
