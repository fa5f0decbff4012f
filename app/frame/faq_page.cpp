/*
 * Builds the FAQ page from a fixed table of seven question–answer pairs, in table order. Each pair
 * becomes a card whose checkable header shows or hides the answer and swaps the down and up
 * arrows. The cards stack in a column that buildInfoPage wraps under the title "FAQ". Each card
 * keeps its open state only in its own header's checked state, so cards open independently.
 */
#include "frame/faq_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "frame/info_page_parts.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/tap_button.h"

namespace morphello {

namespace {

// The pointers refer to string literals, which lets the table be constexpr; the text is read as
// UTF-8 when a card is built.
struct FaqEntry {
    const char* question;
    const char* answer;
};

// The order here is the order of the cards on the page.
constexpr FaqEntry kFaq[] = {
    {"Which image conversions are available?",
     "Home supports image conversions involving PNG, JPG, WEBP, BMP, TIFF, GIF, and ICO files. Available "
     "options include PNG and JPG to each other, WEBP, BMP, TIFF, and GIF; BMP to PNG or JPG; TIFF to PNG or "
     "JPG; GIF to PNG, JPG, or ICO; ICO to PNG or JPG; and PNG to ICO. Choose the exact source and "
     "destination "
     "format from the converter cards displayed on Home."},
    {"Can I convert PDF files?",
     "Yes. Home supports PDF to PNG, JPG, GIF, TIFF, and BMP conversions. Open the required PDF converter, "
     "select a PDF file, and tap Convert to process its pages. Depending on the document and selected "
     "output, "
     "the app creates image files that can be saved after conversion is complete."},
    {"How do I convert an image?",
     "Choose the required conversion from Home and select a file with the matching source format. Confirm "
     "that "
     "the selected file is the correct image, then tap Convert and wait for processing to finish. When the "
     "result appears, review it and use the save or download action on the conversion screen."},
    {"Are HEIC conversions available?",
     "HEIC conversions are currently not available in the Home conversion list, so HEIC should not be "
     "selected "
     "as an available source or destination there. The image conversions currently shown on Home use PNG, "
     "JPG, "
     "WEBP, BMP, TIFF, GIF, and ICO formats, with only the listed directions supported."},
    {"Are files uploaded to a server?",
     "No. Conversion is performed locally on your device, so the selected files are not uploaded to a "
     "conversion server during normal use. An internet connection is not required for the conversion "
     "process. "
     "Processing time can vary depending on the file size, number of pages, output format, and available "
     "device resources."},
    {"Where are converted files saved?",
     "Use the Save or Download action shown after conversion to export the result after processing finishes. "
     "The destination depends on your device and platform and is commonly the Downloads folder or the app's "
     "selected save location. Check the success message or your file manager if you need to locate the "
     "exported file."},
    {"What should I do if a file is too large?",
     "File size limits depend on the conversion type and platform, and larger files may also require more "
     "memory and processing time. If the app reports that a file is too large, choose a smaller file, reduce "
     "its resolution or size with another tool, close unused applications, and try the conversion again."},
};

// One question card: the question is a toggle button (its accessible name is the question, its
// checked state whether the answer shows), the answer sits under it while open.
QWidget* buildFaqItem(const FaqEntry& entry) {
    auto* card = new ui::Card;
    card->setObjectName(QStringLiteral("faqItem"));
    card->setColor(Qt::white);
    card->setBorderColor(kInfoBorder);
    card->setRadius(14);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);

    const QString question = QString::fromUtf8(entry.question);
    // The header is checkable, so its toggled signal carries the open or closed state. Its
    // accessible name is the question, because the header's only text sits in a child label.
    auto* header = new ui::TapButton;
    header->setObjectName(QStringLiteral("faqQuestion"));
    header->setCheckable(true);
    header->setRadius(10);
    header->setAccessibleName(question);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 8, 12);
    row->setSpacing(8);
    // The question label takes the stretch, which pushes the arrow icons to the right edge.
    row->addWidget(infoLabel(question, 14, 600, Qt::black), 1);
    // The arrow points down while the answer is hidden, up while it shows.
    auto* expand = new ui::Icon(QStringLiteral("expand_more"), 24, kInfoGrey);
    auto* collapse = new ui::Icon(QStringLiteral("expand_less"), 24, kInfoGrey);
    // The collapse arrow starts hidden to match the header, which starts unchecked.
    collapse->hide();
    row->addWidget(expand, 0, Qt::AlignVCenter);
    row->addWidget(collapse, 0, Qt::AlignVCenter);
    column->addWidget(header);

    // An alpha of 138 out of 255 is about 54 % black.
    QLabel* answer = infoLabel(QString(), 13, 400, QColor(0, 0, 0, 138));
    answer->setObjectName(QStringLiteral("faqAnswer"));
    // The answer is HTML-escaped before it goes into the markup, so characters such as "&" or "<"
    // in an answer show as written instead of being parsed.
    answer->setTextFormat(Qt::RichText);
    // Line height 1.5, left-aligned.
    answer->setText(QStringLiteral("<div style=\"line-height:150%\">%1</div>")
                        .arg(QString::fromUtf8(entry.answer).toHtmlEscaped()));
    // The accessible name is given the plain answer because the label's own text now holds HTML
    // markup.
    answer->setAccessibleName(QString::fromUtf8(entry.answer));
    answer->setContentsMargins(12, 0, 12, 12);
    // The answer starts hidden, in step with the unchecked header and the visible down arrow.
    answer->hide();
    column->addWidget(answer);

    // Because the card is the context object, the connection ends when the card is destroyed. The
    // captured answer label and icons are the card's descendants, so they live exactly as long as
    // the card.
    QObject::connect(header, &QAbstractButton::toggled, card, [answer, expand, collapse](bool open) {
        answer->setVisible(open);
        expand->setVisible(!open);
        collapse->setVisible(open);
    });
    return card;
}

}  // namespace

QWidget* FaqPage::build() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    // One card is built for each table entry, in order.
    for (const FaqEntry& entry : kFaq) column->addWidget(buildFaqItem(entry));
    // The trailing stretch keeps the cards packed at the top when they are shorter than the page.
    column->addStretch(1);
    // The third argument is passed as an empty string.
    return buildInfoPage(QStringLiteral("faqPage"), QStringLiteral("FAQ"), QString(), content);
}

}  // namespace morphello
