#include "review_channel.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "test_application.h"

namespace {

// Stands in for the store: takes the addresses of its scheme while registered.
class Store : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

vellum::MethodReply call(const std::string& method, const vellum::EncodableValue& arguments) {
    std::optional<std::vector<uint8_t>> reply;
    int replies = 0;
    handleReviewCall({method, arguments},
                     std::make_unique<vellum::MethodResult>([&](std::vector<uint8_t> bytes) {
                         reply = std::move(bytes);
                         ++replies;
                     }));
    // One reply, sent before the handler returned.
    EXPECT_EQ(replies, 1);
    return vellum::decodeEnvelope(reply.value_or(std::vector<uint8_t>{}));
}

class ReviewChannel : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        QDesktopServices::setUrlHandler(QStringLiteral("ms-windows-store"), &m_store, "open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("ms-windows-store")); }

    Store m_store;
};

TEST_F(ReviewChannel, OpensTheStoresReviewAddressAndRepliesTrue) {
    const auto reply = call("requestReview", vellum::EncodableMap{{"productId", "ABC"}});
    ASSERT_EQ(reply.kind, vellum::MethodReply::Kind::Success);
    EXPECT_EQ(reply.result, vellum::EncodableValue(true));
    ASSERT_EQ(m_store.opened.size(), 1);
    EXPECT_EQ(m_store.opened.front().toString(), QStringLiteral("ms-windows-store://review/?ProductId=ABC"));
}

TEST_F(ReviewChannel, RepliesFalseWhenNoHandlerTakesTheAddress) {
    QDesktopServices::unsetUrlHandler(QStringLiteral("ms-windows-store"));
    const auto reply = call("requestReview", vellum::EncodableMap{{"productId", "ABC"}});
    ASSERT_EQ(reply.kind, vellum::MethodReply::Kind::Success);
    EXPECT_EQ(reply.result, vellum::EncodableValue(false));
}

struct BadArguments {
    const char* name;
    vellum::EncodableValue arguments;
};

void PrintTo(const BadArguments& c, std::ostream* os) {
    *os << c.name;
}

class ReviewChannelArguments : public ReviewChannel, public testing::WithParamInterface<BadArguments> {};

TEST_P(ReviewChannelArguments, RepliesFalseWithoutCallingTheShell) {
    const auto reply = call("requestReview", GetParam().arguments);
    ASSERT_EQ(reply.kind, vellum::MethodReply::Kind::Success);
    EXPECT_EQ(reply.result, vellum::EncodableValue(false));
    EXPECT_TRUE(m_store.opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewChannelArguments,
    testing::Values(BadArguments{"none", {}}, BadArguments{"list", vellum::EncodableList{"ABC"}},
                    BadArguments{"number", vellum::EncodableMap{{"productId", int32_t(7)}}},
                    BadArguments{"empty", vellum::EncodableMap{{"productId", ""}}},
                    BadArguments{"missing", vellum::EncodableMap{{"product", "ABC"}}},
                    BadArguments{"notUtf8", vellum::EncodableMap{{"productId", "\xFF"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReviewChannel, OtherMethodsAreNotImplemented) {
    for (const char* method : {"requestreview", "RequestReview", "openStore", ""}) {
        const auto reply = call(method, vellum::EncodableMap{{"productId", "ABC"}});
        EXPECT_EQ(reply.kind, vellum::MethodReply::Kind::NotImplemented) << method;
    }
    EXPECT_TRUE(m_store.opened.isEmpty());
}

}  // namespace

#include "review_channel_test.moc"
