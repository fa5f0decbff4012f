/*
 * Builds the widgets the info pages share: labels with their own font and colour, icon badges, and
 * the page frame around a content widget. buildInfoPage stacks a title bar with a back button over
 * a content area that scrolls vertically on white, all inside a scaffold. The back button pops
 * whatever navigator it finds from itself at the moment of the click.
 */
#include "frame/info_page_parts.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "frame/app_text_styles.h"
#include "state/navigator.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/scaffold.h"
#include "ui/theme.h"

namespace morphello {

QLabel* infoLabel(const QString& text, int pixelSize, int weight, const QColor& color, bool wrap) {
    auto* label = new QLabel(text);
    label->setFont(ui::Theme::current().font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Inside a button (the contact card, the feature-request button) a label would take the button's
    // text colour: it keeps its own.
    label->setForegroundRole(QPalette::WindowText);
    label->setWordWrap(wrap);
    // Plain text, so markup characters in the text are shown as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* iconBadge(const QString& icon, int side, int iconSize, const QColor& iconColor,
                   const QColor& background, bool round) {
    auto* badge = new ui::Card;
    badge->setObjectName(QStringLiteral("iconBadge"));
    badge->setColor(background);
    badge->setBorderColor(Qt::transparent);
    // E.g. side 40: the radius is 20 when round, giving a circle, and 10 otherwise.
    badge->setRadius(round ? side / 2.0 : side / 4.0);
    badge->setFixedSize(side, side);
    // Clicks pass through to the widget underneath, such as a button the badge sits on.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::Icon(icon, iconSize, iconColor), 0, Qt::AlignCenter);
    return badge;
}

QWidget* buildInfoPage(const QString& objectName, const QString& title, const QString& backTooltip,
                       QWidget* content) {
    auto* titleBar = new ui::TitleBar;
    titleBar->setBackground(Qt::white);
    const TextStyle heading = AppTextStyles::heading();
    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setFont(heading.font);
    titleLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(heading.color.name()));
    titleBar->setTitleWidget(titleLabel);
    auto* back = new ui::IconButton(QStringLiteral("arrow_back"), backTooltip);
    back->setObjectName(QStringLiteral("back"));
    back->setAccessibleName(QStringLiteral("Back"));
    // The button is the connection's context, so the connection ends with it; if no navigator is
    // found, the click does nothing.
    QObject::connect(back, &QAbstractButton::clicked, back, [back] {
        if (state::Navigator* navigator = state::Navigator::of(back)) navigator->pop();
    });
    titleBar->setLeading(back);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, and with the horizontal bar off, only vertical
    // scrolling remains.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // White behind the content, whatever the palette of the area around the page.
    QPalette white = content->palette();
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    content->setAutoFillBackground(true);
    scroll->setWidget(content);
    // The viewport is made white too, so the space below short content is white as well.
    scroll->viewport()->setPalette(white);
    scroll->viewport()->setAutoFillBackground(true);

    auto* page = new ui::Scaffold;
    page->setObjectName(objectName);
    page->setBackground(Qt::white);
    page->setTitleBar(titleBar);
    page->setBody(scroll);
    return page;
}

}  // namespace morphello
