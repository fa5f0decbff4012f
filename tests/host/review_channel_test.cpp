/*
 * Tests the review method-call handler by calling handleReviewCall directly and decoding the reply
 * envelope it sends. A RecordingXdgOpen member records each address handed to the shell and can be
 * set to report a given exit status, so each test checks both the reply and what was opened. Cases
 * cover success, an identifier passed unchanged, exit status 4 giving false, malformed arguments
 * that open nothing, silence on the console, and method names that do not match exactly.
 */
#include "review_channel.h"

#include <optional>
#include <string>

#include <QUrl>

#include <gtest/gtest.h>

#include "recording_xdg_open.h"
#include "test_application.h"

namespace {

// Counts replies through the MethodResult callback; if no reply came, an empty vector is decoded
// rather than calling value() on an empty optional.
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

// The shell opens addresses through the desktop's xdg-open: a recording one stands in for it (and
// for the store that would take the address).
class ReviewChannel : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    // Each test gets its own recorder, since gtest builds the fixture anew for every test.
    RecordingXdgOpen m_store{0};
};

TEST_F(ReviewChannel, OpensTheStoresReviewAddressAndRepliesTrue) {
    const auto reply = call("requestReview", vellum::EncodableMap{{"productId", "ABC"}});
    ASSERT_EQ(reply.kind, vellum::MethodReply::Kind::Success);
    EXPECT_EQ(reply.result, vellum::EncodableValue(true));
    EXPECT_EQ(m_store.received(), QStringList{QStringLiteral("ms-windows-store://review/?ProductId=ABC")});
}

TEST_F(ReviewChannel, WritesNothingOnTheConsole) {
    // Status 0 and the no-handler status 4 must both stay silent; each run still reaches the
    // shell, hence two addresses at the end.
    for (int status : {0, 4}) {
        m_store.setExitStatus(status);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        call("requestReview", vellum::EncodableMap{{"productId", "ABC"}});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << status;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << status;
    }
    EXPECT_EQ(m_store.received().size(), 2);
}

TEST_F(ReviewChannel, UsesTheIdentifierUnchanged) {
    // Leading and trailing blanks and non-ASCII bytes must reach the address as given, which is
    // checked after decoding the query.
    const auto reply = call("requestReview", vellum::EncodableMap{{"productId", " 9N\xC3\xA9 "}});
    ASSERT_EQ(reply.kind, vellum::MethodReply::Kind::Success);
    EXPECT_EQ(reply.result, vellum::EncodableValue(true));
    ASSERT_EQ(m_store.received().size(), 1);
    EXPECT_EQ(QUrl(m_store.received()[0]).query(QUrl::FullyDecoded), QStringLiteral("ProductId= 9N\u00E9 "));
}

TEST_F(ReviewChannel, RepliesFalseWhenNoHandlerTakesTheAddress) {
    m_store.setExitStatus(4);  // xdg-open's "no handler"
    const auto reply = call("requestReview", vellum::EncodableMap{{"productId", "ABC"}});
    ASSERT_EQ(reply.kind, vellum::MethodReply::Kind::Success);
    EXPECT_EQ(reply.result, vellum::EncodableValue(false));
    EXPECT_EQ(m_store.received().size(), 1);
}

// Arguments the handler must reject: anything other than a map holding a non-empty UTF-8 string
// under productId.
struct BadArguments {
    const char* name;
    vellum::EncodableValue arguments;
};

void PrintTo(const BadArguments& c, std::ostream* os) {
    *os << c.name;
}

class ReviewChannelArguments : public ReviewChannel, public testing::WithParamInterface<BadArguments> {};

// Malformed arguments still get a successful false, not an error reply.
TEST_P(ReviewChannelArguments, RepliesFalseWithoutCallingTheShell) {
    const auto reply = call("requestReview", GetParam().arguments);
    ASSERT_EQ(reply.kind, vellum::MethodReply::Kind::Success);
    EXPECT_EQ(reply.result, vellum::EncodableValue(false));
    EXPECT_TRUE(m_store.received().isEmpty());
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
    // Method names match exactly: case variants, another name and the empty name all get
    // NotImplemented and open nothing.
    for (const char* method : {"requestreview", "RequestReview", "openStore", ""}) {
        const auto reply = call(method, vellum::EncodableMap{{"productId", "ABC"}});
        EXPECT_EQ(reply.kind, vellum::MethodReply::Kind::NotImplemented) << method;
    }
    EXPECT_TRUE(m_store.received().isEmpty());
}

}  // namespace
