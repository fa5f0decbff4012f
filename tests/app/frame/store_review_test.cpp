/*
 * Tests the store review and privacy-policy actions against a fake app host and a fake URL
 * launcher: what is sent on the review channel, when the product page is opened instead, how
 * channel and launcher errors reach the caller, and when a snack bar appears. Each fixture case
 * gets a new window holding a snack bar host and a context widget, and points the client at the
 * fake host, whose reply on the review channel is set by reviewAnswers. Tasks run to the end with
 * QCoro::waitFor, and errorOf with waitAndRethrow carries a thrown error out to EXPECT_THROW.
 */
#include "frame/store_review.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QWidget>

#include "engine/module/bindings.h"
#include "engine/module/channel_error.h"
#include "fake_app_host.h"
#include "fake_url_launcher.h"
#include "state/snack_bar.h"
#include "test_application.h"

using namespace morphello;

namespace {

using Reply = std::optional<std::vector<uint8_t>>;

// QCoro::waitFor does not come back from a task that throws: the error is caught in here.
struct Caught {
    std::exception_ptr error;
};

// Awaits the task and hands back its exception in a Caught, or an empty Caught when it ends
// normally; any result value is dropped.
template <class T>
QCoro::Task<Caught> errorOf(QCoro::Task<T> task) {
    try {
        co_await task;
    } catch (...) {
        co_return Caught{std::current_exception()};
    }
    co_return Caught{};
}

template <class T>
void waitAndRethrow(QCoro::Task<T> task) {
    // Rethrows on the test's own stack, so EXPECT_THROW sees the task's error with its type
    // intact.
    if (const Caught caught = QCoro::waitFor(errorOf(std::move(task))); caught.error)
        std::rethrow_exception(caught.error);
}

// The bytes the host sends back for a successful call answering with this value.
Reply success(const vellum::EncodableValue& value) {
    return vellum::encodeSuccessEnvelope(value);
}

// Starts from the application's own settings and replaces only the product id and the product
// page.
AppSettings settings(const QString& id, const QString& page) {
    AppSettings s = appSettings();
    s.storeProductId = id;
    s.storeProductPage = page;
    return s;
}

const QString kPage = QStringLiteral("https://apps.microsoft.com/detail/9NQMRPHL2Q7K");
const QString kRateUsFailure =
    QStringLiteral("Unable to open Microsoft Store review. Add ProductId in WhiteLabelConfig.");

class StoreReviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testApplication(); }

    void SetUp() override {
        vellum::client::setAppHost(&host);
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        snackBars = new state::SnackBarHost(window.get());
        context = new QWidget(window.get());
        window->show();
    }

    void TearDown() override { vellum::client::setAppHost(nullptr); }

    // What the review channel answers to "requestReview".
    void reviewAnswers(Reply reply) {
        // Only review-channel calls get the chosen reply; every other channel gets an empty byte
        // vector, the reply the error test treats as no handler.
        host.answer = [reply](const FakeAppHost::Sent& sent) -> Reply {
            if (sent.channel == "glintory/review") return reply;
            return std::vector<uint8_t>{};
        };
    }

    int reviewRequests() const {
        int count = 0;
        // Counts the messages sent on the review channel; it stays 0 when a blank id skips the
        // review.
        for (const FakeAppHost::Sent& sent : host.sent) count += sent.channel == "glintory/review" ? 1 : 0;
        return count;
    }

    QString snackBarText() const {
        QWidget* bar = snackBars->currentBar();
        if (!bar) return {};
        auto* text = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
        // Empty when no bar is current; a marker text when the bar has no plain text label, so a
        // failure shows that a different kind of bar appeared.
        return text ? text->text() : QStringLiteral("(not a plain snack bar)");
    }

    // Counts every widget named snackBar in the window, not only the current one, so a second bar
    // is caught too.
    int snackBarCount() const { return window->findChildren<QWidget*>(QStringLiteral("snackBar")).size(); }

    FakeAppHost host;
    FakeUrlLauncher launcher;
    std::unique_ptr<QWidget> window;
    state::SnackBarHost* snackBars = nullptr;
    QWidget* context = nullptr;
};

TEST_F(StoreReviewTest, SendsTheTrimmedIdAndStopsWhenTheHostOpenedTheStore) {
    reviewAnswers(success(true));
    // The id with spaces around it must arrive trimmed as the productId argument, and a true reply
    // ends the request without launching anything.
    EXPECT_TRUE(QCoro::waitFor(requestStoreReview(settings(QStringLiteral("  9NQMRPHL2Q7K "), kPage))));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].channel, "glintory/review");
    ASSERT_TRUE(host.sent[0].call.has_value());
    EXPECT_EQ(host.sent[0].call->method, "requestReview");
    EXPECT_EQ(host.sent[0].call->arguments,
              vellum::EncodableValue(vellum::EncodableMap{{"productId", "9NQMRPHL2Q7K"}}));
    EXPECT_TRUE(launcher.launched.isEmpty());
}

// A false reply, a text, or a null reply all fall back to launching the page, and the result is
// the launcher's answer. A blank id sends no review request; the page is trimmed before launch; an
// empty page, one that does not parse, or one without a scheme gives false and launches nothing.
TEST_F(StoreReviewTest, FallsBackToTheProductPage) {
    const struct {
        const char* name;
        QString id;
        QString page;
        Reply review;  // unused when the id is blank
        bool launcherAnswer;
        bool expected;
        int requests;
        QStringList launched;
    } cases[] = {
        {"review false, page opened", QStringLiteral("ID"), kPage, success(false), true, true, 1, {kPage}},
        {"review false, page fails", QStringLiteral("ID"), kPage, success(false), false, false, 1, {kPage}},
        {"review answers a text", QStringLiteral("ID"), kPage, success("true"), true, true, 1, {kPage}},
        {"review answers null", QStringLiteral("ID"), kPage, success({}), true, true, 1, {kPage}},
        {"id of spaces", QStringLiteral("   "), kPage, success(true), true, true, 0, {kPage}},
        {"empty id, page with spaces",
         QString(),
         QStringLiteral("  ") + kPage + QStringLiteral(" "),
         success(true),
         true,
         true,
         0,
         {kPage}},
        {"empty id and page", QString(), QString(), success(true), true, false, 0, {}},
        {"page that does not parse",
         QString(),
         QStringLiteral("http://exa mple.com/"),
         success(true),
         true,
         false,
         0,
         {}},
        {"page without a scheme",
         QString(),
         QStringLiteral("apps.microsoft.com/detail"),
         success(true),
         true,
         false,
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole loop, so what was sent and launched is cleared for
        // each case.
        host.sent.clear();
        launcher.launched.clear();
        reviewAnswers(c.review);
        const bool answer = c.launcherAnswer;
        // The answer is copied into the lambda, so it does not depend on the loop variable
        // outliving the call.
        launcher.answer = [answer](const QString&) { return answer; };
        EXPECT_EQ(QCoro::waitFor(requestStoreReview(settings(c.id, c.page))), c.expected);
        EXPECT_EQ(reviewRequests(), c.requests);
        EXPECT_EQ(launcher.launched, c.launched);
    }
}

TEST_F(StoreReviewTest, ErrorsOfTheChannelReachTheCaller) {
    // An error envelope reaches the caller as a MethodCallError, and an empty reply as a
    // MissingPluginError; in neither case is the product page opened.
    reviewAnswers(vellum::encodeErrorEnvelope("broken", "the store is gone", {}));
    EXPECT_THROW(waitAndRethrow(requestStoreReview(settings(QStringLiteral("ID"), kPage))),
                 vellum::client::MethodCallError);
    reviewAnswers(std::vector<uint8_t>{});  // no handler on the channel
    EXPECT_THROW(waitAndRethrow(requestStoreReview(settings(QStringLiteral("ID"), kPage))),
                 vellum::client::MissingPluginError);
    EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST_F(StoreReviewTest, RateUsShowsExactlyOnePlainSnackBarWhenBothFail) {
    reviewAnswers(success(false));
    launcher.answer = [](const QString&) { return false; };
    QCoro::waitFor(rateApp(context, settings(QStringLiteral("ID"), kPage)));
    // Gives the snack bar 20 ms to appear before it is counted.
    processEventsFor(20);
    EXPECT_EQ(snackBarCount(), 1);
    EXPECT_EQ(snackBarText(), kRateUsFailure);
    // The product page was tried exactly once before the one failure message was shown.
    EXPECT_EQ(launcher.launched, QStringList{kPage});
}

TEST_F(StoreReviewTest, RateUsShowsNothingWhenSomethingOpened) {
    // A true reply opens the store; a false reply falls back to the page with the launcher's
    // default answer left in place. In both cases no bar may appear.
    for (bool reviewOpened : {true, false}) {
        SCOPED_TRACE(reviewOpened);
        reviewAnswers(success(reviewOpened));
        QCoro::waitFor(rateApp(context, settings(QStringLiteral("ID"), kPage)));
        processEventsFor(20);
        EXPECT_EQ(snackBarCount(), 0);
    }
}

TEST_F(StoreReviewTest, NoSnackBarWhenTheContextWentBeforeTheReply) {
    reviewAnswers(success(false));
    launcher.answer = [](const QString&) { return false; };
    // Deleted while the request waits for its reply.
    QCoro::Task<> pending = rateApp(context, settings(QStringLiteral("ID"), kPage));
    // Deleted before its task is waited for; the page is still launched, but no snack bar may be
    // shown for a context that has gone.
    delete context;
    QCoro::waitFor(std::move(pending));
    // Hidden (a drawer that was closed) while the request waits.
    auto* drawer = new QWidget(window.get());
    drawer->show();
    QCoro::Task<> hidden = rateApp(drawer, settings(QStringLiteral("ID"), kPage));
    // A hidden context gets no snack bar either.
    drawer->hide();
    QCoro::waitFor(std::move(hidden));
    processEventsFor(20);
    EXPECT_EQ(snackBarCount(), 0);
    // Both requests still tried the product page, one launch each.
    EXPECT_EQ(launcher.launched.size(), 2);
}

TEST_F(StoreReviewTest, RateUsEndsWithoutSnackBarWhenTheChannelFails) {
    reviewAnswers(vellum::encodeErrorEnvelope("broken", "no store", {}));
    // A channel error ends Rate Us by throwing to the caller, with no snack bar.
    EXPECT_THROW(waitAndRethrow(rateApp(context, settings(QStringLiteral("ID"), kPage))),
                 vellum::client::MethodCallError);
    processEventsFor(20);
    EXPECT_EQ(snackBarCount(), 0);
}

TEST_F(StoreReviewTest, PrivacyPolicyOpensItsAddressAndReportsAFailure) {
    AppSettings s = appSettings();
    // The default launcher answer opens the policy address, so no bar follows.
    QCoro::waitFor(openPrivacyPolicy(context, s));
    EXPECT_EQ(launcher.launched, QStringList{s.privacyPolicyAddress});
    processEventsFor(20);
    EXPECT_EQ(snackBarCount(), 0);

    launcher.answer = [](const QString&) { return false; };
    QCoro::waitFor(openPrivacyPolicy(context, s));
    processEventsFor(20);
    EXPECT_EQ(snackBarText(), QStringLiteral("Unable to open Privacy Policy"));

    // A launcher that raises an error ends the action without a snack bar.
    snackBars->closeCurrent();
    // Closes the failure bar and waits 400 ms so it is gone before the next count, which then
    // counts only what the throwing launch adds.
    processEventsFor(400);
    launcher.answer = [](const QString&) -> bool { throw std::runtime_error("no plug-in"); };
    EXPECT_THROW(waitAndRethrow(openPrivacyPolicy(context, s)), std::runtime_error);
    processEventsFor(20);
    EXPECT_EQ(snackBarCount(), 0);
}

// A plain snack bar has only its text, no title, message or custom content, and lasts 4000 ms.
TEST(PlainSnackBar, IsTextAloneForFourSeconds) {
    const state::SnackBar bar = plainSnackBar(QStringLiteral("Unable to open Privacy Policy"));
    EXPECT_EQ(bar.text, QStringLiteral("Unable to open Privacy Policy"));
    EXPECT_TRUE(bar.title.isEmpty());
    EXPECT_TRUE(bar.message.isEmpty());
    EXPECT_FALSE(bar.content);
    EXPECT_EQ(bar.duration, std::chrono::milliseconds(4000));
}

// Checks the application's shipped settings: a non-blank product id, three addresses that parse as
// https with a host, a product page that ends with the id, and a support address with a single @
// that forms a valid mailto URL in strict mode.
TEST(AppSettings, AddressesAreWellFormed) {
    const AppSettings& s = appSettings();
    EXPECT_FALSE(s.storeProductId.trimmed().isEmpty());
    for (const QString& address : {s.storeProductPage, s.privacyPolicyAddress, s.websiteAddress}) {
        SCOPED_TRACE(address.toStdString());
        const QUrl url = parseAddress(address);
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_FALSE(url.host().isEmpty());
    }
    EXPECT_TRUE(s.storeProductPage.endsWith(s.storeProductId));
    EXPECT_TRUE(QUrl(QStringLiteral("mailto:") + s.supportEmailAddress, QUrl::StrictMode).isValid());
    EXPECT_EQ(s.supportEmailAddress.count(QLatin1Char('@')), 1);
}

}  // namespace
