/*
 * Builds the About page's content as one column, top to bottom: a logo tile, the name, the
 * version, a mission card, a sideways-scrolling strip of feature chips, a contact card with two
 * round buttons, and a two-line footer. The finished column is handed to buildInfoPage along with
 * the page's object name, title and back label. Each helper in the anonymous namespace returns a
 * new widget without a parent, which the column's layout then takes over. No helper keeps state
 * between calls, so every call to build makes a fresh, independent copy. The contact buttons open
 * the website or the support mail and pass any failure on to reportUnhandledErrors.
 */
#include "frame/about_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "frame/info_page_parts.h"
#include "frame/support_links.h"
#include "frame/unhandled_errors.h"
#include "ui/assets.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/tap_button.h"

namespace morphello {

namespace {

// Logical side of the logo in pixels. The image is scaled to this side times the device pixel
// ratio, so it stays sharp on dense screens.
constexpr int kLogoSide = 84;

// One feature chip: a Material icon name and a label. Both are plain C strings, converted when the
// chip is built (the icon as Latin-1, the label as UTF-8).
struct Chip {
    const char* icon;
    const char* label;
};

// Chips in left-to-right order. buildChips makes one card per entry, so a new entry becomes a new
// chip without other changes.
constexpr Chip kChips[] = {
    {"transform", "Image & PDF tools"},
    {"high_quality", "High-quality results"},
    {"shield", "Private processing"},
};

// The logo sits in a white, shadowed, rounded card. Its label is fixed at kLogoSide square inside
// 14-pixel margins.
QWidget* buildLogo() {
    auto* tile = new ui::Card;
    tile->setObjectName(QStringLiteral("logoTile"));
    tile->setColor(Qt::white);
    tile->setBorderColor(Qt::transparent);
    tile->setRadius(24);
    tile->setShadow(true);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(14, 14, 14, 14);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAccessibleName(QStringLiteral("Morphello"));
    // Example: at ratio 2, the image is scaled to 168 by 168 device pixels and tagged with ratio
    // 2. It then paints at 84 logical pixels.
    const qreal ratio = logo->devicePixelRatioF();
    QPixmap picture(ui::resolveAsset(QStringLiteral("assets/png/application_Icon.png")));
    // A missing or unreadable asset gives a null pixmap. Scaling is then skipped and the label
    // shows nothing, but it keeps its fixed size, so the layout does not shift.
    if (!picture.isNull()) {
        // KeepAspectRatio fits a non-square image inside the square. For example, 200 by 100 at
        // ratio 1 becomes 84 by 42.
        picture = picture.scaled(QSize(kLogoSide, kLogoSide) * ratio, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
    }
    logo->setPixmap(picture);
    logo->setFixedSize(kLogoSide, kLogoSide);
    layout->addWidget(logo);
    return tile;
}

// A white bordered card holding a bold heading and the wrapped mission paragraph.
QWidget* buildMissionCard() {
    auto* card = new ui::Card;
    card->setObjectName(QStringLiteral("missionCard"));
    card->setColor(Qt::white);
    card->setBorderColor(kInfoBorder);
    card->setRadius(16);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    column->addWidget(infoLabel(QStringLiteral("Our Mission"), 16, 700, Qt::black));
    QLabel* text = infoLabel(QString(), 14, 400, QColor(0x37, 0x41, 0x51));
    const QString mission = QStringLiteral(
        "Our mission is to make everyday file conversion simple, reliable, and private for everyone. "
        "Morphello "
        "brings essential image and PDF tools into one clear workspace, helping you convert files into the "
        "formats you need without complicated steps or unnecessary distractions. Whether you are preparing "
        "images for a website, sharing files across devices, or extracting pages from a PDF, our goal is to "
        "make "
        "each task quick and dependable. We focus on maintaining high-quality results while processing your "
        "files locally, so your personal documents and images stay on your device throughout the conversion "
        "process.");
    text->setObjectName(QStringLiteral("missionText"));
    // A line height of 150% needs a styled div, and that needs rich text. The mission is
    // HTML-escaped first so characters such as '&' show literally. The accessible name gets the
    // plain text, so screen readers never read markup.
    text->setTextFormat(Qt::RichText);
    text->setText(QStringLiteral("<div style=\"line-height:150%\">%1</div>").arg(mission.toHtmlEscaped()));
    text->setAccessibleName(mission);
    column->addWidget(text);
    return card;
}

// Builds the row of chips centred between two stretches, inside a scroll area that only scrolls
// sideways.
QWidget* buildChips() {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    // Together with the stretch after the loop, this centres the chips whenever the viewport is
    // wider than they need.
    row->addStretch(1);
    for (const Chip& chip : kChips) {
        auto* card = new ui::Card;
        card->setObjectName(QStringLiteral("featureChip"));
        card->setColor(Qt::white);
        card->setBorderColor(kInfoBorder);
        card->setRadius(18);
        auto* content = new QHBoxLayout(card);
        content->setContentsMargins(12, 8, 14, 8);
        content->setSpacing(8);
        content->addWidget(new ui::Icon(QString::fromLatin1(chip.icon), 18, kInfoBlue));
        content->addWidget(infoLabel(QString::fromUtf8(chip.label), 13, 500, Qt::black, false));
        row->addWidget(card);
    }
    row->addStretch(1);
    // Sideways scrolling when the window is too narrow for the three chips.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("featureChips"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the strip grow to the viewport's width, so the stretches can centre
    // the chips. When the viewport is narrower than the strip's minimum, the horizontal bar
    // appears.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(strip);
    // The chips sit on the page's white: setWidget turns the strip's own fill on, and the viewport has
    // one too.
    strip->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The height is fixed once, from the strip's size hint at build time plus 10 pixels, with
    // vertical scrolling off. Content taller than that hint is clipped rather than scrolled.
    scroll->setFixedHeight(strip->sizeHint().height() + 10);
    return scroll;
}

// A 48-pixel square with radius 24, which draws as a circle, with a 24-pixel icon centred in it.
ui::TapButton* roundButton(const QString& icon, const QString& name) {
    auto* button = new ui::TapButton;
    button->setObjectName(name);
    button->setFill(kInfoLightBlue);
    button->setRadius(24);
    button->setFixedSize(48, 48);
    auto* layout = new QVBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::Icon(icon, 24, kInfoBlue), 0, Qt::AlignCenter);
    return button;
}

// A centred title and text above a centred row of two round buttons, one for the website and one
// for mail.
QWidget* buildConnectCard() {
    auto* card = new ui::Card;
    card->setObjectName(QStringLiteral("connectCard"));
    card->setColor(Qt::white);
    card->setBorderColor(kInfoBorder);
    card->setRadius(16);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(10);
    QLabel* title = infoLabel(QStringLiteral("Connect With Us"), 16, 700, Qt::black);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel* text =
        infoLabel(QStringLiteral("Have a feature request or need support? We\u2019d love to hear from you. "
                                 "Reach out to our team at:"),
                  14, 400, kInfoGrey);
    text->setObjectName(QStringLiteral("connectText"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch(1);
    auto* website = roundButton(QStringLiteral("language"), QStringLiteral("websiteButton"));
    website->setAccessibleName(QStringLiteral("Website"));
    // The handler captures nothing, so it depends on no widget that might be gone when it runs.
    // Whatever openWebsite returns goes to reportUnhandledErrors.
    QObject::connect(website, &QAbstractButton::clicked, [] { reportUnhandledErrors(openWebsite()); });
    buttons->addWidget(website);
    // The envelope offers the same contact as the Support page's contact card.
    auto* mail = roundButton(QStringLiteral("mail"), QStringLiteral("mailButton"));
    mail->setAccessibleName(QStringLiteral("Email"));
    QObject::connect(mail, &QAbstractButton::clicked,
                     [] { reportUnhandledErrors(openSupportMail(QStringLiteral("Support: Morphello"))); });
    buttons->addWidget(mail);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return card;
}

QWidget* buildFooter() {
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const QString& line : {QStringLiteral("Morphello by Quillberry"),
                                QStringLiteral("\u00A9 Quillberry. All rights reserved.")}) {
        QLabel* label = infoLabel(line, 12, 400, kInfoGrey);
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    return footer;
}

}  // namespace

QWidget* AboutPage::build() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 24, 20, 24);
    // Spacing is zero so that the explicit addSpacing calls below set every gap on their own.
    column->setSpacing(0);
    column->addWidget(buildLogo(), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    QLabel* name = infoLabel(QStringLiteral("Morphello"), 16, 600, Qt::black);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    column->addSpacing(2);
    QLabel* version = infoLabel(QStringLiteral("V1.0.0.1"), 12, 400, kInfoGrey);
    version->setObjectName(QStringLiteral("version"));
    version->setAlignment(Qt::AlignHCenter);
    column->addWidget(version);
    column->addSpacing(22);
    column->addWidget(buildMissionCard());
    column->addSpacing(16);
    column->addWidget(buildChips());
    column->addSpacing(16);
    column->addWidget(buildConnectCard());
    column->addSpacing(24);
    // The stretch takes up any spare height, which pushes the footer to the bottom when the
    // content is shorter than the page.
    column->addStretch(1);
    column->addWidget(buildFooter());
    return buildInfoPage(QStringLiteral("aboutPage"), QStringLiteral("About Us"), QStringLiteral("Back"),
                         content);
}

}  // namespace morphello
