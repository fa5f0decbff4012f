/*
 * Widget tests for the about, FAQ and support pages, each shown through a Navigator inside a
 * themed window so it looks and behaves as it does in the program. The fixture builds a fresh
 * window for every test, holding a SnackBarHost and a Navigator whose first route is a
 * placeholder, so a shown page sits at depth 2 and popping it returns to 1. Pages are pushed with
 * show(), driven by press() or key clicks, and judged by label texts, accessibility data, grabbed
 * pixels and the strings collected in the FakeUrlLauncher's launched list. Two standalone tests
 * check the mail URL builder, and that reportUnhandledErrors turns a failed launch into a single
 * stderr line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QAbstractButton>
#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "fake_url_launcher.h"
#include "frame/about_page.h"
#include "frame/app_theme.h"
#include "frame/faq_page.h"
#include "frame/info_page_parts.h"
#include "frame/support_links.h"
#include "frame/support_page.h"
#include "frame/unhandled_errors.h"
#include "state/navigator.h"
#include "state/snack_bar.h"
#include "test_application.h"
#include "ui/tap_button.h"
#include "ui/theme.h"

using namespace morphello;

namespace {

class InfoPagesTest : public ::testing::Test {
protected:
    // Runs testApplication() once, before any test in the suite, because every test here builds
    // widgets.
    static void SetUpTestSuite() { testApplication(); }

    void SetUp() override {
        window = std::make_unique<QWidget>();
        // The application's look: its palette and style sheet reach the pages as in the program.
        ui::applyTheme(appTheme(), window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The host is a child of window. AFailedLaunch... reads it to show that a failed launch
        // puts up no snack bar.
        snackBars = new state::SnackBarHost(window.get());
        navigator = new state::Navigator;
        layout->addWidget(navigator);
        // This placeholder first route gives each shown page depth 2 and gives its back button a
        // route to return to.
        navigator->push([] { return new QWidget; });
        window->resize(700, 900);
        window->show();
        // Lets show, resize and layout events settle before a test reads geometry or grabs pixels.
        processEventsFor(20);
    }

    // The route's factory calls page.build(), so each show makes a new widget tree, and the
    // current route's content is what the test searches. The lambda captures page by reference, so
    // the page must outlive its route.
    QWidget* show(Page& page) {
        navigator->push([&page] { return page.build(); });
        processEventsFor(20);
        return navigator->currentRoute()->content();
    }

    // Rich-text labels contribute their accessible name rather than text(), so every entry can be
    // compared with a plain string. Order follows findChildren and is never checked.
    static QStringList labelTexts(const QWidget* page) {
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>())
            texts << (label->textFormat() == Qt::RichText ? label->accessibleName() : label->text());
        return texts;
    }

    // ASSERT_NE inside a void helper returns only from press, not from the calling test. The test
    // goes on after the recorded failure.
    static void press(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        // Clicking the centre lands both press and release inside the button, so Qt counts it as a
        // click.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        processEventsFor(20);
    }

    // Declared before window, so it is destroyed after the window and the pages it holds.
    FakeUrlLauncher launcher;
    std::unique_ptr<QWidget> window;
    state::SnackBarHost* snackBars = nullptr;
    state::Navigator* navigator = nullptr;
};

// All three pages share one loop. Each is popped after its checks, so the next one is shown from
// depth 1.
TEST_F(InfoPagesTest, EveryControlIsAButtonWithANameThatTabReaches) {
    AboutPage about;
    FaqPage faq;
    SupportPage support;
    for (Page* page : std::initializer_list<Page*>{&about, &faq, &support}) {
        QWidget* screen = show(*page);
        // Labels any failure with the page's object name, so it is clear which page it belongs to.
        SCOPED_TRACE(screen->objectName().toStdString());
        const auto buttons = screen->findChildren<QAbstractButton*>();
        // Requires at least three buttons on each page, so a page whose controls are not buttons
        // cannot pass an empty loop.
        EXPECT_GE(buttons.size(), 3);
        for (QAbstractButton* button : buttons) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            // FAQ questions are toggles: a check box, checked while the answer shows.
            EXPECT_EQ(accessible->role(),
                      button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button);
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << button->objectName().toStdString();
            // Tests only the TabFocus bit, so both TabFocus and StrongFocus policies pass.
            EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->objectName().toStdString();
        }
        navigator->pop();
        processEventsFor(20);
    }
}

TEST_F(InfoPagesTest, AboutPageShowsItsTextsAndItsGlobeOpensTheWebSite) {
    AboutPage page;
    QWidget* screen = show(page);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("About Us"));
    EXPECT_EQ(screen->findChild<QAbstractButton*>(QStringLiteral("back"))->toolTip(), QStringLiteral("Back"));
    const QStringList texts = labelTexts(screen);
    // Each string only has to appear in some label. Position and order are not checked.
    for (const QString& expected :
         {QStringLiteral("Morphello"), QStringLiteral("V1.0.0.1"), QStringLiteral("Our Mission"),
          QStringLiteral("Image & PDF tools"), QStringLiteral("High-quality results"),
          QStringLiteral("Private processing"), QStringLiteral("Connect With Us"),
          QStringLiteral(
              "Have a feature request or need support? We\u2019d love to hear from you. Reach out to our "
              "team at:")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Our mission is to make everyday file conversion simple, reliable, and private for everyone. "
        "Morphello brings "
        "essential image and PDF tools into one clear workspace, helping you convert files into the formats "
        "you need "
        "without complicated steps or unnecessary distractions. Whether you are preparing images for a "
        "website, "
        "sharing files across devices, or extracting pages from a PDF, our goal is to make each task quick "
        "and "
        "dependable. We focus on maintaining high-quality results while processing your files locally, so "
        "your "
        "personal documents and images stay on your device throughout the conversion process.")));
    // A null pixmap would mean the logo image failed to load.
    EXPECT_FALSE(screen->findChild<QLabel*>(QStringLiteral("logo"))->pixmap().isNull());

    press(screen->findChild<QAbstractButton*>(QStringLiteral("websiteButton")));
    // The website button must make exactly one launch, with the address taken from appSettings().
    EXPECT_EQ(launcher.launched, QStringList{appSettings().websiteAddress});
    press(screen->findChild<QAbstractButton*>(QStringLiteral("mailButton")));
    ASSERT_EQ(launcher.launched.size(), 2);
    // The mail button adds a second entry, and only its scheme is checked here. The full address
    // and subject are checked in SupportCardsOpenTheMailWithTheirSubjects.
    EXPECT_TRUE(launcher.launched[1].startsWith(QStringLiteral("mailto:")));
}

// The darkest pixel of `widget` as drawn on `page`: the colour of its text where the glyphs are solid.
QColor darkestPixel(QWidget* page, const QWidget* widget) {
    const QImage shot = page->grab().toImage();
    // Maps the widget into page coordinates, so the rectangle indexes the page's grabbed image.
    const QRect area(widget->mapTo(page, QPoint(0, 0)), widget->size());
    // Starts from white, so a fully white area returns white. Among equally dark pixels, the first
    // one scanned wins.
    QColor darkest(Qt::white);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (pixel.lightness() < darkest.lightness()) darkest = pixel;
        }
    return darkest;
}

// The largest difference on any single channel. For example, (0x1F,0x9D,0x55) against
// (0x30,0x9D,0x55) gives 17.
int colourDistance(const QColor& a, const QColor& b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

TEST_F(InfoPagesTest, SupportTextsInsideButtonsKeepTheirColours) {
    SupportPage page;
    QWidget* screen = show(page);
    // Each case pairs a QLabel's object name with the colour its glyphs should be drawn in once
    // the page's style sheet is applied.
    const struct {
        const char* label;
        QColor colour;
    } cases[] = {
        {"contactAddress", kInfoGrey},                      // the contact card's subtitle
        {"featureRequestLabel", QColor(0x1F, 0x9D, 0x55)},  // the feature-request button's label
    };
    for (const auto& c : cases) {
        const auto* label = screen->findChild<QLabel*>(QString::fromLatin1(c.label));
        ASSERT_NE(label, nullptr) << c.label;
        const QColor drawn = darkestPixel(screen, label);
        // A tolerance of 40 on each channel allows for antialiased glyph edges, where even the
        // darkest pixel may not be the exact colour.
        EXPECT_LE(colourDistance(drawn, c.colour), 40)
            << c.label << " is drawn in " << drawn.name().toStdString() << ", not "
            << c.colour.name().toStdString();
    }
}

// Every pixel of the chip strip that lies outside the chips must be exactly white. Only the first
// offending point is reported.
TEST_F(InfoPagesTest, AboutChipsSitOnThePagesWhite) {
    AboutPage page;
    QWidget* screen = show(page);
    const auto* strip = screen->findChild<QWidget*>(QStringLiteral("featureChips"));
    ASSERT_NE(strip, nullptr);
    const auto chips = screen->findChildren<QWidget*>(QStringLiteral("featureChip"));
    ASSERT_EQ(chips.size(), 3);
    const QImage shot = screen->grab().toImage();
    const QRect area(strip->mapTo(screen, QPoint(0, 0)), strip->size());
    int other = 0;
    QPoint first;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint point(x, y);
            const bool onChip = std::any_of(chips.begin(), chips.end(), [&](const QWidget* chip) {
                // Grows each chip's rectangle by one pixel on every side, so antialiased chip
                // borders are not counted as strip pixels.
                return QRect(chip->mapTo(screen, QPoint(0, 0)), chip->size())
                    .adjusted(-1, -1, 1, 1)
                    .contains(point);
            });
            if (onChip || shot.pixel(point) == qRgb(255, 255, 255)) continue;
            // The post-increment is zero only on the first mismatch, so first keeps the earliest
            // offending point while other counts them all.
            if (other++ == 0) first = point;
        }
    EXPECT_EQ(other, 0) << "beside the chips at (" << first.x() << ", " << first.y() << ") the strip is "
                        << shot.pixelColor(first).name().toStdString();
}

TEST_F(InfoPagesTest, BackButtonClosesThePage) {
    SupportPage page;
    QWidget* screen = show(page);
    // Depth 2 is the placeholder route plus the support page, so the back press must drop it back
    // to 1.
    ASSERT_EQ(navigator->depth(), 2);
    press(screen->findChild<QAbstractButton*>(QStringLiteral("back")));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(InfoPagesTest, FaqItemsOpenAndCloseEachByItself) {
    const QStringList questions = {QStringLiteral("Which image conversions are available?"),
                                   QStringLiteral("Can I convert PDF files?"),
                                   QStringLiteral("How do I convert an image?"),
                                   QStringLiteral("Are HEIC conversions available?"),
                                   QStringLiteral("Are files uploaded to a server?"),
                                   QStringLiteral("Where are converted files saved?"),
                                   QStringLiteral("What should I do if a file is too large?")};
    FaqPage page;
    QWidget* screen = show(page);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("FAQ"));
    const auto items = screen->findChildren<QWidget*>(QStringLiteral("faqItem"));
    ASSERT_EQ(items.size(), 7);
    // Each lambda searches item i again on every call, using the object names the FAQ page gives
    // each question and answer.
    auto question = [&](int i) { return items[i]->findChild<ui::TapButton*>(QStringLiteral("faqQuestion")); };
    auto answer = [&](int i) { return items[i]->findChild<QLabel*>(QStringLiteral("faqAnswer")); };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(question(i)->accessibleName(), questions[i]);
        // Every answer starts hidden, even though its item is shown.
        EXPECT_FALSE(answer(i)->isVisible());
    }
    EXPECT_EQ(
        answer(4)->accessibleName(),
        QStringLiteral(
            "No. Conversion is performed locally on your device, so the selected files are not uploaded "
            "to a conversion server during normal use. An internet connection is not required for the "
            "conversion process. Processing time can vary depending on the file size, number of pages, "
            "output format, and available device resources."));

    press(question(1));
    press(question(4));
    // After opening questions 1 and 4, only answers 1 and 4 are visible. Opening one question does
    // not close another.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(answer(i)->isVisible(), i == 1 || i == 4) << i;
    EXPECT_TRUE(question(1)->isChecked());
    // Closing question 1 must leave question 4 open.
    press(question(1));
    EXPECT_FALSE(answer(1)->isVisible());
    EXPECT_TRUE(answer(4)->isVisible());
    // From the keyboard: Space and Enter toggle the focused question.
    question(6)->setFocus();
    QTest::keyClick(question(6), Qt::Key_Space);
    processEventsFor(20);
    EXPECT_TRUE(answer(6)->isVisible());
    QTest::keyClick(question(6), Qt::Key_Return);
    // Waits longer here than after Space before checking that the answer has closed again.
    processEventsFor(300);
    EXPECT_FALSE(answer(6)->isVisible());

    // Shown again, the page starts with every item closed.
    navigator->pop();
    processEventsFor(20);
    // show() calls build() again, so this checks that the rebuilt page starts with every answer
    // hidden.
    QWidget* again = show(page);
    for (QLabel* text : again->findChildren<QLabel*>(QStringLiteral("faqAnswer")))
        EXPECT_FALSE(text->isVisible());
}

TEST_F(InfoPagesTest, SupportCardsOpenTheMailWithTheirSubjects) {
    SupportPage page;
    QWidget* screen = show(page);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Support"));
    const QStringList texts = labelTexts(screen);
    // The contact address comes from appSettings(), as it does on the page.
    for (const QString& expected :
         {QStringLiteral("Need a hand?"),
          QStringLiteral("Our team can help with image and document conversion."),
          QStringLiteral("Contact Support Team"), appSettings().supportEmailAddress,
          QStringLiteral("We typically respond within 24 hours."), QStringLiteral("Conversion assistance"),
          QStringLiteral("Tell us what went wrong and we will help you get moving."),
          QStringLiteral("Format conversion"), QStringLiteral("PNG, JPG, WEBP, and more"),
          QStringLiteral("Quality questions"), QStringLiteral("Resolution and output quality"),
          QStringLiteral("Finding your files"), QStringLiteral("Downloads and saved files"),
          QStringLiteral("Have an idea?"),
          QStringLiteral("Request a new format or share feedback with our team.")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    // The help topics take no taps.
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("helpTopics"))
                    ->findChildren<QAbstractButton*>()
                    .isEmpty());

    press(screen->findChild<QAbstractButton*>(QStringLiteral("contactCard")));
    press(screen->findChild<QAbstractButton*>(QStringLiteral("featureRequestButton")));
    // Exactly two launches, in the order pressed: the contact card, then the feature-request
    // button.
    ASSERT_EQ(launcher.launched.size(), 2);
    const QStringList subjects = {QStringLiteral("Support: Morphello"),
                                  QStringLiteral("Feature request: Morphello")};
    for (int i = 0; i < 2; ++i) {
        // StrictMode parsing rejects badly encoded URLs, so a wrongly escaped address or subject
        // would fail the checks that follow.
        const QUrl url(launcher.launched[i], QUrl::StrictMode);
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        // For a mailto URL the path is the recipient address.
        EXPECT_EQ(url.path(), appSettings().supportEmailAddress);
        // Decodes the subject fully, so escaped characters compare equal to the plain subject
        // text.
        EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subjects[i]);
    }
}

TEST_F(InfoPagesTest, AFailedLaunchLeavesAConsoleLineAndNothingOnScreen) {
    // Every launch now reports failure, while the attempt is still recorded in launched.
    launcher.answer = [](const QString&) { return false; };
    SupportPage support;
    QWidget* screen = show(support);
    // Collects stderr from here until GetCapturedStderr, so only what the tap prints is checked.
    testing::internal::CaptureStderr();
    press(screen->findChild<QAbstractButton*>(QStringLiteral("contactCard")));
    std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("Could not open email"), std::string::npos) << console;
    EXPECT_EQ(snackBars->currentBar(), nullptr);
    // The failed launch must leave the support page as the current route.
    EXPECT_EQ(navigator->currentRoute()->content(), screen);

    // The next tap tries again.
    press(screen->findChild<QAbstractButton*>(QStringLiteral("contactCard")));
    // Two entries after two failing taps shows that a failed attempt does not stop the next tap
    // from launching again.
    EXPECT_EQ(launcher.launched.size(), 2);

    AboutPage about;
    QWidget* aboutScreen = show(about);
    testing::internal::CaptureStderr();
    press(aboutScreen->findChild<QAbstractButton*>(QStringLiteral("websiteButton")));
    console = testing::internal::GetCapturedStderr();
    // The website failure message names the address it tried to open.
    EXPECT_NE(console.find("Could not launch " + appSettings().websiteAddress.toStdString()),
              std::string::npos)
        << console;
    EXPECT_EQ(snackBars->currentBar(), nullptr);
}

// Each case gives a subject and the exact fully encoded URL expected, covering reserved characters
// that must be escaped inside a query value.
TEST(SupportMailAddress, EscapesTheSubjectAsAQuery) {
    const struct {
        const char* subject;
        const char* encoded;
    } cases[] = {
        {"Support: Morphello", "mailto:help@quillberry.example?subject=Support%3A%20Morphello"},
        {"Feature request: Morphello",
         "mailto:help@quillberry.example?subject=Feature%20request%3A%20Morphello"},
        {"a&b=c+d #1 \xC3\xA9", "mailto:help@quillberry.example?subject=a%26b%3Dc%2Bd%20%231%20%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        const QUrl url =
            supportMailAddress(QStringLiteral("help@quillberry.example"), QString::fromUtf8(c.subject));
        ASSERT_TRUE(url.isValid());
        // The encoded form must match byte for byte. For example, "Support: Morphello" becomes
        // "Support%3A%20Morphello", with ':' escaped as %3A and the space as %20.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.encoded));
        EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                  QString::fromUtf8(c.subject));
        // A single query item proves that the escaped '&' and '=' in the third case did not split
        // the subject into extra items.
        EXPECT_EQ(QUrlQuery(url).queryItems().size(), 1);
    }
}

// Uses its own FakeUrlLauncher and the test application directly, without the page fixture.
TEST(UnhandledErrors, EndAsOneConsoleLine) {
    testApplication();
    FakeUrlLauncher launcher;
    launcher.answer = [](const QString&) { return false; };
    testing::internal::CaptureStderr();
    // waitFor runs an event loop until the task finishes. A failed mail launch must end as exactly
    // one line, prefixed "Unhandled error: ".
    QCoro::waitFor(reportUnhandledErrors(openSupportMail(QStringLiteral("Support: Morphello"))));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unhandled error: Could not open email\n");
    launcher.answer = [](const QString&) { return true; };
    testing::internal::CaptureStderr();
    QCoro::waitFor(reportUnhandledErrors(openWebsite()));
    // A launch that succeeds prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
