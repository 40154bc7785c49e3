#include "bridge/protocol.h"

#include <gtest/gtest.h>

using namespace moxtail;
using namespace moxtail::bridge;

TEST(BridgeProtocol, ParsesCallFramesAndKeepsIntegersApartFromFloats) {
    auto call = parse_call_frame(R"({"id":7,"cmd":"set_avatar_size","args":{"size":1,"scale":1.0}})");
    ASSERT_TRUE(call) << call.error_text();
    EXPECT_EQ(call->id, 7u);
    EXPECT_EQ(call->cmd, "set_avatar_size");
    EXPECT_TRUE(call->args["size"].is_number_integer());
    EXPECT_TRUE(call->args["scale"].is_number_float());
}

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
    for (const Case& c : std::vector<Case>{{"[1]", "invalid bridge call: not an object"},
                                           {R"({"cmd":"x"})", "invalid bridge call: missing id"},
                                           {R"({"id":-1,"cmd":"x"})", "invalid bridge call: missing id"},
                                           {R"({"id":1,"cmd":3})", "invalid bridge call: missing cmd"}}) {
        auto call = parse_call_frame(c.text);
        ASSERT_FALSE(call) << c.text;
        EXPECT_EQ(call.error_text(), c.error);
    }
    EXPECT_EQ(parse_call_frame("{").error_text().rfind("invalid bridge call: ", 0), 0u);
}

TEST(BridgeProtocol, FramesAnswersAndEvents) {
    EXPECT_EQ(answer_frame(3, Answer::value(R"({"a":1})")), R"({"t":"r","id":3,"ok":true,"v":{"a":1}})");
    EXPECT_EQ(answer_frame(4, Answer::value("")), R"({"t":"r","id":4,"ok":true,"v":null})");
    EXPECT_EQ(answer_frame(5, Answer::error("cannot \"x\"")), R"({"t":"r","id":5,"ok":false,"e":"cannot \"x\""})");
    EXPECT_EQ(event_frame("quib-option-state", "true"), R"({"t":"e","n":"quib-option-state","p":true})");
}

TEST(CommandCall, AnswersAtMostOnce) {
    CommandCall call;
    int answers = 0;
    call.responder = [&](Answer) { ++answers; };
    call.answer(Answer::value("null"));
    call.answer(Answer::error("again"));
    EXPECT_EQ(answers, 1);
}
