/*
 * Tests the bridge wire format. parse_call_frame turns a page's JSON text into a call with an id,
 * a command name and args; answer_frame and event_frame write the replies; decode_base64 is the
 * decoder behind byte lists. Most cases compare exact error texts, so any change in the protocol's
 * wording shows up here. One case checks that a CommandCall passes only its first answer to the
 * responder.
 */
#include "bridge/protocol.h"

#include <gtest/gtest.h>

using namespace moxtail;
using namespace moxtail::bridge;

// The size 1 must stay an integer and the scale 1.0 a float, so later argument decoding can tell
// an integer from a fraction.
TEST(BridgeProtocol, ParsesCallFramesAndKeepsIntegersApartFromFloats) {
    auto call = parse_call_frame(R"({"id":7,"cmd":"set_avatar_size","args":{"size":1,"scale":1.0}})");
    ASSERT_TRUE(call) << call.error_text();
    EXPECT_EQ(call->id, 7u);
    EXPECT_EQ(call->cmd, "set_avatar_size");
    EXPECT_TRUE(call->args["size"].is_number_integer());
    EXPECT_TRUE(call->args["scale"].is_number_float());
}

// A missing args member is replaced by an empty object, so decoders never see null or absent args.
TEST(BridgeProtocol, CallWithoutArgsGetsAnEmptyObject) {
    auto call = parse_call_frame(R"({"id":1,"cmd":"get_config"})");
    ASSERT_TRUE(call);
    EXPECT_TRUE(call->args.is_object());
    EXPECT_TRUE(call->args.empty());
}

TEST(BridgeProtocol, RejectsMalformedFrames) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A negative id gets the same text as a missing id, so an id is accepted only as an unsigned
    // number.
    for (const Case& c : std::vector<Case>{{"[1]", "invalid bridge call: not an object"},
                                           {R"({"cmd":"x"})", "invalid bridge call: missing id"},
                                           {R"({"id":-1,"cmd":"x"})", "invalid bridge call: missing id"},
                                           {R"({"id":1,"cmd":3})", "invalid bridge call: missing cmd"}}) {
        auto call = parse_call_frame(c.text);
        ASSERT_FALSE(call) << c.text;
        EXPECT_EQ(call.error_text(), c.error);
    }
    // For text that is not JSON, only the prefix is checked, because the rest of the message comes
    // from the JSON parser.
    EXPECT_EQ(parse_call_frame("{").error_text().rfind("invalid bridge call: ", 0), 0u);
}

TEST(BridgeProtocol, FramesAnswersAndEvents) {
    // Answer::value text is spliced in as raw JSON and empty text becomes null, while error text
    // is escaped into a JSON string.
    EXPECT_EQ(answer_frame(3, Answer::value(R"({"a":1})")), R"({"t":"r","id":3,"ok":true,"v":{"a":1}})");
    EXPECT_EQ(answer_frame(4, Answer::value("")), R"({"t":"r","id":4,"ok":true,"v":null})");
    EXPECT_EQ(answer_frame(5, Answer::error("cannot \"x\"")), R"({"t":"r","id":5,"ok":false,"e":"cannot \"x\""})");
    EXPECT_EQ(event_frame("quib-option-state", "true"), R"({"t":"e","n":"quib-option-state","p":true})");
}

// The second answer, an error, is dropped and the responder runs once.
TEST(CommandCall, AnswersAtMostOnce) {
    CommandCall call;
    int answers = 0;
    call.responder = [&](Answer) { ++answers; };
    call.answer(Answer::value("null"));
    call.answer(Answer::error("again"));
    EXPECT_EQ(answers, 1);
}

// "bin" names the args keys whose base64 strings become binary values; "AAEC/w==" decodes to 0, 1,
// 2, 255. plain_json turns the binary back into a JSON array of numbers.
TEST(BridgeProtocol, ByteListsNamedInBinBecomeByteValues) {
    auto call = parse_call_frame(
        R"({"id":2,"cmd":"upload_avatar","args":{"originalName":"a.zip","bytes":"AAEC/w=="},"bin":["bytes"]})");
    ASSERT_TRUE(call) << call.error_text();
    ASSERT_TRUE(call->args["bytes"].is_binary());
    const std::vector<std::uint8_t>& bytes = call->args["bytes"].get_binary();
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(plain_json(call->args)["bytes"], Json::parse("[0,1,2,255]"));
    EXPECT_EQ(call->args["originalName"], "a.zip");
}

TEST(BridgeProtocol, RefusesBadByteListFrames) {
    // Refused in order: "AAE" is not a multiple of four characters, "c" names a key that args
    // lacks, the value is an array and not a string, "AB==" has non-zero unused bits, and '*' is
    // outside the alphabet.
    for (const char* text :
         {R"({"id":1,"cmd":"x","args":{"b":"AAE"},"bin":["b"]})",
          R"({"id":1,"cmd":"x","args":{"b":"AA=="},"bin":["c"]})", R"({"id":1,"cmd":"x","args":{"b":[1]},"bin":["b"]})",
          R"({"id":1,"cmd":"x","args":{"b":"AB=="},"bin":["b"]})",
          R"({"id":1,"cmd":"x","args":{"b":"A*=="},"bin":["b"]})"}) {
        auto call = parse_call_frame(text);
        ASSERT_FALSE(call) << text;
        EXPECT_EQ(call.error_text(), "invalid bridge call: bad byte list");
    }
}

TEST(Base64, DecodesStrictlyAndRoundTripsEveryLength) {
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
    };
    // Covers inputs of zero to four bytes, which means every padding length: none, "==", "=" and a
    // full second group.
    for (const Case& c : std::vector<Case>{{"", {}},
                                           {"Zg==", {'f'}},
                                           {"Zm8=", {'f', 'o'}},
                                           {"Zm9v", {'f', 'o', 'o'}},
                                           {"Zm9vYg==", {'f', 'o', 'o', 'b'}}}) {
        auto bytes = decode_base64(c.text);
        ASSERT_TRUE(bytes) << c.text;
        EXPECT_EQ(*bytes, c.bytes) << c.text;
    }
    // Rejected: "Zg=" has a bad length, "Z===" has too much padding, "Zh==" sets the unused bits,
    // "Zm9=Yg==" has padding before the end, and "Zm 9" contains a space.
    for (const char* bad : {"Zg=", "Z===", "Zh==", "Zm9=Yg==", "Zm 9"})
        EXPECT_FALSE(decode_base64(bad)) << bad;
}
