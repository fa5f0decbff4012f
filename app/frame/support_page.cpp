/*
 * Builds the Support page's widget tree: a header, a contact card, a reply-time note, a section of
 * help topics and a feature-request card, stacked in one column and handed to buildInfoPage. Both
 * tappable cards start an e-mail through mailSupport, each with its own subject. The support
 * address is read from the settings once at build time for display, while openSupportMail reads
 * the settings again on each tap through its default argument. Every builder returns a new
 * parentless widget that the column layout then takes over.
 */
#include "frame/support_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "frame/app_settings.h"
#include "frame/info_page_parts.h"
#include "frame/support_links.h"
#include "frame/unhandled_errors.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/tap_button.h"

namespace morphello {

namespace {

// The idea card's fill, and the colour of its icon and button text; the other cards use the shared
// info colours.
const QColor kLightGreen(0xEA, 0xF8, 0xF0);
const QColor kGreen(0x1F, 0x9D, 0x55);

// One fixed row of the help-topics card; all three strings are literals, the icon name read as
// Latin-1 and the two texts as UTF-8.
struct HelpTopic {
    const char* icon;
    const char* title;
    const char* subtitle;
};

// Shown in this order, each row parted from the one before by a one-pixel line.
constexpr HelpTopic kHelpTopics[] = {
    {"swap_horiz", "Format conversion", "PNG, JPG, WEBP, and more"},
    {"high_quality", "Quality questions", "Resolution and output quality"},
    {"folder_open", "Finding your files", "Downloads and saved files"},
};

// Tap handlers call this with a fixed subject; the address comes from the settings as they are at
// that moment, not from the text the card shows.
void mailSupport(const QString& subject) {
    // A failed launch is not the page's to handle: it ends as a console line.
    reportUnhandledErrors(openSupportMail(subject));
}

// Icon badge held to the top on the left, with the title and tagline taking the rest of the row's
// width.
QWidget* buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(iconBadge(QStringLiteral("support_agent"), 56, 30, kInfoBlue, kInfoLightBlue, false), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(infoLabel(QStringLiteral("Need a hand?"), 22, 700, Qt::black));
    texts->addWidget(infoLabel(QStringLiteral("Our team can help with image and document conversion."), 14,
                               400, kInfoGrey));
    row->addLayout(texts, 1);
    return header;
}

// The whole card is one tap target; `address` is shown and given as the accessible description,
// but the tap mails whatever address the settings hold then.
QWidget* buildContactCard(const QString& address) {
    auto* card = new ui::TapButton;
    card->setObjectName(QStringLiteral("contactCard"));
    card->setFill(Qt::white);
    card->setBorderColor(kInfoBorder);
    card->setRadius(16);
    card->setAccessibleName(QStringLiteral("Contact Support Team"));
    card->setAccessibleDescription(address);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(iconBadge(QStringLiteral("mail"), 44, 22, kInfoBlue, kInfoLightBlue, true));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(infoLabel(QStringLiteral("Contact Support Team"), 15, 700, Qt::black));
    QLabel* subtitle = infoLabel(address, 13, 400, kInfoGrey);
    subtitle->setObjectName(QStringLiteral("contactAddress"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(new ui::Icon(QStringLiteral("arrow_forward_ios"), 16, kInfoGrey), 0, Qt::AlignVCenter);
    QObject::connect(card, &QAbstractButton::clicked,
                     [] { mailSupport(QStringLiteral("Support: Morphello")); });
    return card;
}

QWidget* buildHelpTopics() {
    auto* card = new ui::Card;
    card->setObjectName(QStringLiteral("helpTopics"));
    card->setColor(Qt::white);
    card->setBorderColor(kInfoBorder);
    card->setRadius(16);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 6, 16, 6);
    column->setSpacing(0);
    // Puts a divider before every row but the first, so the three topics give two lines.
    bool first = true;
    for (const HelpTopic& topic : kHelpTopics) {
        if (!first) {
            auto* line = new QFrame;
            line->setFixedHeight(1);
            // The divider is a plain frame painted by style sheet in the border colour, so it
            // matches the card's outline.
            line->setStyleSheet(QStringLiteral("background: %1;").arg(kInfoBorder.name()));
            column->addWidget(line);
        }
        first = false;
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 10, 0, 10);
        row->setSpacing(14);
        row->addWidget(new ui::Icon(QString::fromLatin1(topic.icon), 24, kInfoBlue), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(infoLabel(QString::fromUtf8(topic.title), 14, 600, Qt::black));
        texts->addWidget(infoLabel(QString::fromUtf8(topic.subtitle), 13, 400, kInfoGrey));
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
    return card;
}

// A light-green card whose small button shows the support address and, when tapped, mails it with
// a feature-request subject.
QWidget* buildIdeaCard(const QString& address) {
    auto* card = new ui::Card;
    card->setObjectName(QStringLiteral("ideaCard"));
    card->setColor(kLightGreen);
    card->setBorderColor(Qt::transparent);
    card->setRadius(16);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(6);
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(new ui::Icon(QStringLiteral("lightbulb"), 24, kGreen));
    title->addWidget(infoLabel(QStringLiteral("Have an idea?"), 15, 700, Qt::black), 1);
    column->addLayout(title);
    column->addWidget(infoLabel(QStringLiteral("Request a new format or share feedback with our team."), 14,
                                400, kInfoGrey));
    auto* button = new ui::TapButton;
    button->setObjectName(QStringLiteral("featureRequestButton"));
    button->setRadius(8);
    // The button's only content is the address, so the address also serves as its accessible name.
    button->setAccessibleName(address);
    auto* label = new QHBoxLayout(button);
    label->setContentsMargins(8, 8, 8, 8);
    QLabel* text = infoLabel(address, 14, 600, kGreen, false);
    text->setObjectName(QStringLiteral("featureRequestLabel"));
    label->addWidget(text);
    column->addWidget(button, 0, Qt::AlignLeft);
    QObject::connect(button, &QAbstractButton::clicked,
                     [] { mailSupport(QStringLiteral("Feature request: Morphello")); });
    return card;
}

}  // namespace

// The address is read once here and shared by both cards' texts; a settings change after building
// leaves them as they were.
QWidget* SupportPage::build() {
    const QString address = appSettings().supportEmailAddress;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 28);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(24);
    column->addWidget(buildContactCard(address));
    column->addSpacing(10);
    column->addWidget(infoLabel(QStringLiteral("We typically respond within 24 hours."), 12, 400, kInfoGrey));
    column->addSpacing(28);
    column->addWidget(infoLabel(QStringLiteral("Conversion assistance"), 17, 700, Qt::black));
    column->addSpacing(4);
    column->addWidget(infoLabel(QStringLiteral("Tell us what went wrong and we will help you get moving."),
                                14, 400, kInfoGrey));
    column->addSpacing(14);
    column->addWidget(buildHelpTopics());
    column->addSpacing(20);
    column->addWidget(buildIdeaCard(address));
    // The trailing stretch keeps everything packed at the top when the page is taller than its
    // content.
    column->addStretch(1);
    return buildInfoPage(QStringLiteral("supportPage"), QStringLiteral("Support"), QString(), content);
}

}  // namespace morphello
