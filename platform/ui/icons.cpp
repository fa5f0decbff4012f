/*
 * Draws named icons from the system icon font. On first use, a single shared table is built: the
 * font file is registered, and a map from icon name to glyph string is read from the first
 * codepoint file that yields any entries. `iconGlyph` and `iconFont` read that table. `Icon` and
 * `IconButton` look up their glyph once, when constructed, and paint it centred through
 * `drawGlyph`. The button adds a round focus ring on top.
 */
#include "ui/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "ui/focus_ring.h"

namespace ui {

namespace {
// Where Debian's fonts-material-design-icons-iconfont puts the font and its list of codepoints.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
};
// These files are tried in order, and the first that yields any names is used.
constexpr const char* kCodepointFiles[] = {
    "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss",
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.codepoints",
};

struct IconFont {
    QString family;
    QHash<QString, QString> glyphs;
};

// Reads lines of either form: `"name": e8b6,` (the scss map) or `name e8b6` (a codepoints list).
void readCodepoints(const QString& path, QHash<QString, QString>& glyphs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    // Names are lower-case letters, digits and underscores, followed by 4 to 6 hex digits. Lines
    // of any other shape are skipped.
    static const QRegularExpression line(R"re(^\s*"?([a-z0-9_]+)"?\s*:?\s+([0-9a-fA-F]{4,6})\b)re");
    while (!file.atEnd()) {
        const auto match = line.match(QString::fromUtf8(file.readLine()));
        if (!match.hasMatch()) continue;
        bool ok = false;
        const char32_t codepoint = match.captured(2).toUInt(&ok, 16);
        // A name that appears twice keeps its later codepoint.
        if (ok) glyphs.insert(match.captured(1), QString::fromUcs4(&codepoint, 1));
    }
}

const IconFont& iconFontData() {
    // The table is built once, on the first call, and then shared by every caller.
    static const IconFont data = [] {
        IconFont font;
        for (const char* path : kFontFiles) {
            const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
            if (id < 0) continue;
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                font.family = families.first();
                break;
            }
        }
        // The codepoint files are not read at all, so every name looks up an empty glyph.
        if (font.family.isEmpty()) return font;  // without the font no name draws anything
        for (const char* path : kCodepointFiles) {
            readCodepoints(QString::fromUtf8(path), font.glyphs);
            if (!font.glyphs.isEmpty()) break;
        }
        return font;
    }();
    return data;
}

void drawGlyph(QPainter& painter, const QRectF& box, const QString& glyph, int pixelSize,
               const QColor& color) {
    // An unknown name returns before the painter is touched.
    if (glyph.isEmpty()) return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, glyph);
}
}  // namespace

QString iconGlyph(const QString& name) {
    return iconFontData().glyphs.value(name);
}

QFont iconFont(int pixelSize) {
    QFont font(iconFontData().family);
    font.setPixelSize(pixelSize);
    // A glyph the font lacks is not drawn from a fallback font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

Icon::Icon(const QString& name, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), m_name(name), m_glyph(iconGlyph(name)), m_size(size), m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Icon::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize Icon::sizeHint() const {
    return QSize(m_size, m_size);
}

void Icon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawGlyph(painter, rect(), m_glyph, m_size, m_color);
}

IconButton::IconButton(const QString& name, const QString& tooltip, int iconSize, const QColor& color,
                       QWidget* parent)
    : QAbstractButton(parent), m_name(name), m_glyph(iconGlyph(name)), m_iconSize(iconSize), m_color(color) {
    if (!tooltip.isEmpty()) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
    }
    setCursor(Qt::PointingHandCursor);
    // Only the keyboard gives it focus; a click does not.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize IconButton::sizeHint() const {
    // The button has 8 px of padding around the icon on every side.
    return QSize(m_iconSize + 16, m_iconSize + 16);
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    // Auto-repeats are ignored, so holding the key down clicks only once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor color = m_color;
    // A disabled button draws its icon at 38% of its colour's opacity.
    if (!isEnabled()) color.setAlphaF(color.alphaF() * 0.38f);
    drawGlyph(painter, rect(), m_glyph, m_iconSize, color);
    QPainterPath round;
    // The ring follows the ellipse inscribed in the button's rectangle.
    round.addEllipse(QRectF(rect()));
    paintFocusRingIfShown(painter, this, round);
}

}  // namespace ui
