/*
 * Checks the standard message codec and the method codec built on it. A table with one value per
 * encodable type and size boundary is encoded and decoded both as a whole message and after
 * prefixes of 1 to 8 bytes, because alignment counts from the start of the message. Fixed tables
 * pin the exact wire bytes and size prefixes, and malformed, truncated, deeply nested or trailing
 * input must decode to no value. The method tests cover call encoding, the success, error and
 * not-implemented envelopes, the moving byte-list path that must agree with the copying one, and
 * MethodResult sending exactly one reply, even when it is destroyed unanswered.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/codec/message_codec.h"
#include "engine/codec/method_codec.h"

using namespace vellum;

namespace {

struct RoundTripCase {
    const char* name;
    EncodableValue value;
};

// Nests lists and maps two levels deep and uses an int and a list as keys, so decoding has to
// rebuild keys that are not strings and typed lists inside maps.
EncodableMap nestedMap() {
    EncodableMap inner{{EncodableValue("k"), EncodableValue(EncodableList{1, 2.5, "x"})}};
    return EncodableMap{
        {EncodableValue("list"), EncodableValue(EncodableList{EncodableValue(inner), EncodableValue()})},
        {EncodableValue(int32_t(7)), EncodableValue(std::vector<double>{1.0, -2.0})},
        {EncodableValue(EncodableList{true, false}), EncodableValue("list as key")},
    };
}

// The lengths 253/254 and 65535/65536 straddle the size-prefix changes checked below, and the
// 300-element list needs a count larger than one byte can hold.
std::vector<RoundTripCase> roundTripCases() {
    return {
        {"null", EncodableValue()},
        {"true", EncodableValue(true)},
        {"false", EncodableValue(false)},
        {"int32", EncodableValue(int32_t(-123456))},
        {"int32Max", EncodableValue(std::numeric_limits<int32_t>::max())},
        {"int64", EncodableValue(int64_t(1) << 40)},
        {"int64Min", EncodableValue(std::numeric_limits<int64_t>::min())},
        {"double", EncodableValue(3.25)},
        {"doubleInfinity", EncodableValue(std::numeric_limits<double>::infinity())},
        {"emptyString", EncodableValue(std::string())},
        {"utf8String", EncodableValue("Grüße \xF0\x9F\x98\x80")},
        {"string253", EncodableValue(std::string(253, 'a'))},
        {"string254", EncodableValue(std::string(254, 'b'))},
        {"string65535", EncodableValue(std::string(65535, 'c'))},
        {"string65536", EncodableValue(std::string(65536, 'd'))},
        {"bytes", EncodableValue(std::vector<uint8_t>{0, 1, 254, 255})},
        {"int32List", EncodableValue(std::vector<int32_t>{-1, 0, 1 << 30})},
        {"int64List", EncodableValue(std::vector<int64_t>{int64_t(-1) << 50, 3})},
        {"float32List", EncodableValue(std::vector<float>{1.5f, -0.25f, 1e30f})},
        {"float64List", EncodableValue(std::vector<double>{0.1, 1e300})},
        {"emptyTypedList", EncodableValue(std::vector<double>{})},
        {"list", EncodableValue(EncodableList{EncodableValue(), 1, int64_t(2), 3.0, "four"})},
        {"nestedLists", EncodableValue(EncodableList{EncodableList{EncodableList{}}, EncodableList{1}})},
        {"map", EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue(1)}})},
        {"nestedMap", EncodableValue(nestedMap())},
        {"longList", EncodableValue(EncodableList(300, EncodableValue(int32_t(5))))},
    };
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

}  // namespace

// Comparing index() as well pins the variant alternative, so for example an int32 must not come
// back as an int64.
TEST_P(RoundTrip, decodesToTheSameValue) {
    const EncodableValue& value = GetParam().value;
    const std::vector<uint8_t> bytes = encodeMessage(value);
    const auto decoded = decodeMessage(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, value);
    EXPECT_EQ(decoded->index(), value.index());
}

TEST_P(RoundTrip, decodesAfterAnUnalignedPrefix) {
    // The method codec puts values after an envelope byte and a name: alignment counts from the
    // start of the whole message, so the same value must decode at any offset.
    for (size_t prefix = 1; prefix < 9; ++prefix) {
        std::vector<uint8_t> bytes(prefix, 0);  // nulls
        writeValue(bytes, GetParam().value);
        // readValue advances offset; ending at bytes.size() shows that padding and value were
        // consumed exactly, with nothing left over.
        size_t offset = prefix;
        const auto decoded = readValue(bytes, offset);
        ASSERT_TRUE(decoded.has_value()) << "prefix " << prefix;
        EXPECT_EQ(*decoded, GetParam().value);
        EXPECT_EQ(offset, bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, RoundTrip, testing::ValuesIn(roundTripCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// NaN never compares equal to itself, so it cannot be a RoundTrip case; isnan is checked instead.
TEST(MessageCodec, nanSurvivesTheRoundTrip) {
    const auto decoded = decodeMessage(encodeMessage(EncodableValue(std::nan(""))));
    ASSERT_TRUE(decoded && decoded->get<double>());
    EXPECT_TRUE(std::isnan(*decoded->get<double>()));
}

TEST(MessageCodec, writesTheStandardWireFormat) {
    struct Case {
        const char* name;
        EncodableValue value;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"null", EncodableValue(), {0}},
        {"true", EncodableValue(true), {1}},
        {"false", EncodableValue(false), {2}},
        {"int32", EncodableValue(int32_t(0x01020304)), {3, 4, 3, 2, 1}},
        {"int64", EncodableValue(int64_t(-2)), {4, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        // The double is aligned to 8 from the start of the message.
        {"double", EncodableValue(1.0), {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"string", EncodableValue("hé"), {7, 3, 'h', 0xc3, 0xa9}},
        {"bytes", EncodableValue(std::vector<uint8_t>{9, 8}), {8, 2, 9, 8}},
        {"int32List", EncodableValue(std::vector<int32_t>{1}), {9, 1, 0, 0, 1, 0, 0, 0}},
        {"float32List", EncodableValue(std::vector<float>{1.0f}), {14, 1, 0, 0, 0, 0, 0x80, 0x3f}},
        {"list", EncodableValue(EncodableList{true, EncodableValue()}), {12, 2, 1, 0}},
        {"map",
         EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue(false)}}),
         {13, 1, 7, 1, 'a', 2}},
    };
    // Whole byte vectors are compared, so any change in type byte, size prefix, padding or byte
    // order fails and names its case.
    for (const Case& c : cases) EXPECT_EQ(encodeMessage(c.value), c.bytes) << c.name;
}

// The size after the type byte takes one byte up to 253, a marker and two bytes up to 65535, and a
// marker and four bytes beyond; e.g. length 254 expects 1 + 3 + 254 = 258 bytes in all.
TEST(MessageCodec, encodesSizesInOneThreeOrFiveBytes) {
    struct Case {
        size_t length;
        std::vector<uint8_t> sizeBytes;
    };
    const std::vector<Case> cases = {
        {0, {0}}, {253, {253}}, {254, {254, 254, 0}}, {65535, {254, 0xff, 0xff}}, {65536, {255, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        const auto bytes = encodeMessage(EncodableValue(std::vector<uint8_t>(c.length, 7)));
        ASSERT_EQ(bytes.size(), 1 + c.sizeBytes.size() + c.length) << c.length;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1, bytes.begin() + 1 + c.sizeBytes.size()),
                  c.sizeBytes)
            << c.length;
    }
}

// Each input must make decodeMessage return no value; the huge sizes and counts claim far more
// elements than the bytes present, and trailingBytes shows the whole input must be consumed.
TEST(MessageCodec, refusesMalformedBytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"unknownType", {5}},
        {"typeByteTooHigh", {15}},
        {"truncatedInt32", {3, 1, 2}},
        {"truncatedInt64", {4, 1, 2, 3, 4, 5, 6, 7}},
        {"truncatedDouble", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"stringPastTheEnd", {7, 5, 'a', 'b'}},
        {"truncatedSize16", {7, 254, 1}},
        {"hugeSize32", {8, 255, 0xff, 0xff, 0xff, 0xff, 1, 2}},
        {"hugeListCount", {12, 255, 0xff, 0xff, 0xff, 0x7f}},
        {"hugeMapCount", {13, 255, 0xff, 0xff, 0xff, 0x7f, 0, 0}},
        {"int32ListPastTheEnd", {9, 2, 0, 0, 1, 0, 0, 0}},
        {"float64ListMissingAlignment", {11, 1, 0}},
        {"listMissingElement", {12, 2, 0}},
        {"mapMissingValue", {13, 1, 7, 1, 'a'}},
        {"badNestedType", {12, 1, 12, 1, 99}},
        {"trailingBytes", {0, 0}},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodeMessage(c.bytes).has_value()) << c.name;
}

// 100000 nested one-element lists in 200001 bytes; decoding has to refuse a depth this large.
TEST(MessageCodec, refusesNestingWithoutBound) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 100000; ++i) bytes.insert(bytes.end(), {12, 1});
    bytes.push_back(0);
    EXPECT_FALSE(decodeMessage(bytes).has_value());
}

// Every proper prefix of a valid message, down to zero bytes, must be refused, so every length and
// count is checked against what remains.
TEST(MessageCodec, everyTruncationOfAValidMessageFails) {
    const auto bytes = encodeMessage(EncodableValue(nestedMap()));
    for (size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_FALSE(decodeMessage(std::span(bytes.data(), length)).has_value()) << length;
    }
}

TEST(MethodCodec, methodCallRoundTrips) {
    const MethodCall call{"setWindowMinimumSize", EncodableList{900.0, 680.0}};
    const auto decoded = decodeMethodCall(encodeMethodCall(call));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->method, "setWindowMinimumSize");
    EXPECT_EQ(decoded->arguments, call.arguments);
}

// A call is a string name followed by exactly one argument value; a non-string name, a missing or
// cut argument, and extra bytes are all refused.
TEST(MethodCodec, refusesBytesThatAreNotAMethodCall) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"nameNotAString", encodeMessage(EncodableValue(int32_t(1)))},
        {"missingArguments", encodeMessage(EncodableValue("m"))},
        {"truncatedArguments",
         [] {
             auto bytes = encodeMethodCall({"m", EncodableValue("argument")});
             bytes.pop_back();
             return bytes;
         }()},
        {"trailingBytes",
         [] {
             auto bytes = encodeMethodCall({"m", EncodableValue()});
             bytes.push_back(0);
             return bytes;
         }()},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodeMethodCall(c.bytes).has_value()) << c.name;
}

TEST(MethodCodec, decodesTheThreeReplies) {
    const auto success = decodeEnvelope(encodeSuccessEnvelope(EncodableList{"wifi"}));
    EXPECT_EQ(success.kind, MethodReply::Kind::Success);
    EXPECT_EQ(success.result, EncodableValue(EncodableList{"wifi"}));

    const auto error = decodeEnvelope(encodeErrorEnvelope("bad-arguments", "need a list", EncodableValue(3)));
    EXPECT_EQ(error.kind, MethodReply::Kind::Error);
    EXPECT_EQ(error.errorCode, "bad-arguments");
    EXPECT_EQ(error.errorMessage, "need a list");
    EXPECT_EQ(error.errorDetails, EncodableValue(3));

    const auto errorWithoutMessage = decodeEnvelope(encodeErrorEnvelope("code", ""));
    EXPECT_EQ(errorWithoutMessage.kind, MethodReply::Kind::Error);
    EXPECT_EQ(errorWithoutMessage.errorMessage, "");

    // A zero-length reply means NotImplemented, the same empty reply the channel tests get from
    // unhandled channels.
    EXPECT_EQ(decodeEnvelope(std::vector<uint8_t>{}).kind, MethodReply::Kind::NotImplemented);
}

// A byte-list result handed over whole (a rendered page) becomes the envelope in its own buffer and
// back: the same bytes on the wire as the copying forms, and the same reply.
TEST(MethodCodec, byteListResultsMovedThroughTheEnvelopeAreTheSameBytes) {
    // Sizes around the size-prefix boundaries, plus one of 3 MiB.
    for (const size_t size :
         {size_t(0), size_t(253), size_t(254), size_t(65535), size_t(65536), size_t(3) << 20}) {
        std::vector<uint8_t> bytes(size);
        // A varying pattern, so a shifted or cut copy cannot compare equal.
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 1);
        // The cast builds a temporary EncodableValue copy of bytes, which selects the copying
        // encode.
        const std::vector<uint8_t> copied = encodeSuccessEnvelope(static_cast<const EncodableValue&>(bytes));
        std::vector<uint8_t> withRoom;
        // Reserving kByteListEnvelopeRoom beyond the data gives the moving encode spare capacity;
        // the assignment afterwards keeps that capacity because the data fits.
        withRoom.reserve(size + kByteListEnvelopeRoom);
        withRoom = bytes;
        std::vector<uint8_t> moved = encodeSuccessEnvelope(EncodableValue(std::move(withRoom)));
        EXPECT_EQ(moved, copied) << size;
        const MethodReply viaCopy = decodeEnvelope(std::span<const uint8_t>(copied));
        // Passing an rvalue vector selects the decode that takes the buffer over.
        const MethodReply viaMove = decodeEnvelope(std::move(moved));
        ASSERT_EQ(viaMove.kind, MethodReply::Kind::Success) << size;
        EXPECT_EQ(viaMove.result, viaCopy.result) << size;
        EXPECT_EQ(viaMove.result, EncodableValue(bytes)) << size;
    }
}

// The moving decode takes only a byte list that ends where the reply does; anything else is read as
// the copying decode reads it.
TEST(MethodCodec, movingDecodeOfOtherRepliesReadsThemAsTheCopyingOneDoes) {
    // Per the table's own notes, only the last case is a byte list ending where the reply does;
    // the rest must decode exactly as the copying path does, in kind, result and error code.
    const std::vector<std::vector<uint8_t>> cases = {
        {0, 8, 3, 1, 2},       // a byte list claiming more bytes than follow
        {0, 8, 1, 1, 2},       // bytes after the list
        {0, 8, 254, 1},        // a size cut short
        {0, 7, 2, 'o', 'k'},   // a string
        {1, 7, 1, 'c', 0, 0},  // an error
        {0, 8, 2, 9, 9},       // a whole byte list
    };
    for (const auto& bytes : cases) {
        const MethodReply copied = decodeEnvelope(std::span<const uint8_t>(bytes));
        const MethodReply moved = decodeEnvelope(std::vector<uint8_t>(bytes));
        EXPECT_EQ(moved.kind, copied.kind);
        EXPECT_EQ(moved.result, copied.result);
        EXPECT_EQ(moved.errorCode, copied.errorCode);
    }
}

// Malformed stays apart from NotImplemented: only a zero-length reply means not implemented.
TEST(MethodCodec, malformedRepliesAreNeitherSuccessNorError) {
    const std::vector<std::vector<uint8_t>> cases = {
        {2, 0},                            // unknown envelope byte
        {0},                               // success without a value
        {0, 0, 0},                         // trailing bytes
        {1, 3, 1, 0, 0, 0},                // error code not a string
        {1, 7, 1, 'c', 3, 1, 0, 0, 0, 0},  // message neither string nor null
        {1, 7, 1, 'c', 0},                 // details missing
    };
    for (const auto& bytes : cases) EXPECT_EQ(decodeEnvelope(bytes).kind, MethodReply::Kind::Malformed);
}

// After the first reply, later success, error and notImplemented calls and the destructor send
// nothing more.
TEST(MethodResult, repliesExactlyOnce) {
    std::vector<std::vector<uint8_t>> replies;
    {
        MethodResult result([&](std::vector<uint8_t> reply) { replies.push_back(std::move(reply)); });
        result.success(EncodableValue(true));
        result.error("late");
        result.notImplemented();
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], encodeSuccessEnvelope(EncodableValue(true)));
}

// Destroying an unanswered result sends the empty reply, which decodes as NotImplemented.
TEST(MethodResult, droppedWithoutReplyAnswersNotImplemented) {
    std::vector<std::vector<uint8_t>> replies;
    {
        MethodResult result([&](std::vector<uint8_t> reply) { replies.push_back(std::move(reply)); });
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].empty());
}
