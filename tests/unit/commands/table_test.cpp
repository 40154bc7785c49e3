/*
 * Tests the built-in command table through dispatch_command(app, call). It checks that the table
 * holds 59 uniquely named commands that each answer, which commands run as tasks and which receive
 * the window, and that bound invokers match the declared argument types. It also checks the fixed
 * records byte for byte and that commands without a working body still decode first. The last test
 * reads the pages' bridge.js and checks its COMMAND_METHODS list against the table.
 */
#include "answer_log.h"
#include "commands/dispatch.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"
#include "surface_windows/surface_window_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace moxtail;
using namespace moxtail::commands;

namespace {

class Table : public ::testing::Test {
protected:
    // A SurfaceWindowManager is registered on the App before any call is made in each test.
    void SetUp() override { app.manage(std::make_shared<surface_windows::SurfaceWindowManager>()); }
    void TearDown() override { app.shutdown(); }

    // Same waiting pattern as in the dispatch tests, but through the built-in table: answered
    // counts the total, and back() is this call's answer.
    bridge::Answer call(const std::string& name, Json body = Json::object()) {
        auto page_call = log.make_call(name, std::move(body));
        EXPECT_TRUE(dispatch_command(app, page_call)) << name;
        EXPECT_TRUE(log.wait_for(++answered)) << name;
        return log.answers().back().answer;
    }

    test::FakeHost host;
    App app{host, "/nonexistent/moxtail-test", 4};
    test::AnswerLog log;
    std::size_t answered = 0;
};

// Takes a plain function pointer, so only capture-less lambdas can be passed.
std::set<std::string> names_where(bool (*keep)(const Command&)) {
    std::set<std::string> names;
    for (const auto& command : command_table().commands())
        if (keep(command))
            names.insert(command.name);
    return names;
}

} // namespace

// find must return the address of the same entry, so each name leads to exactly one command.
// Calling every command with an empty body must give 59 answers, success or error.
TEST_F(Table, HoldsFiftyNineUniqueCommandsAndEveryOneAnswers) {
    const auto& commands = command_table().commands();
    ASSERT_EQ(commands.size(), 59u);
    std::set<std::string> names;
    for (const auto& command : commands) {
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
        EXPECT_EQ(command_table().find(command.name), &command);
    }
    for (const auto& command : commands)
        call(command.name);
    EXPECT_EQ(log.answers().size(), 59u);
}

TEST_F(Table, RunsThreeCommandsAsTasksAndGivesTwoTheCallingWindow) {
    EXPECT_EQ(names_where([](const Command& c) { return c.kind == Kind::task; }),
              (std::set<std::string>{"ask_ai_chat", "ask_ai_chat_stream", "emit_surface_window_event"}));
    EXPECT_EQ(names_where([](const Command& c) { return c.takes_window; }),
              (std::set<std::string>{"ask_ai_chat_stream", "move_pet_window"}));
}

// Commands whose invoker has no run body are skipped. value_kinds holds one variant index per
// argument, which must equal the declared types in order, and the window flag must agree with the
// table.
TEST_F(Table, BoundBodiesTakeTheDeclaredArguments) {
    for (const auto& command : command_table().commands()) {
        if (!command.invoker.run)
            continue;
        std::vector<std::size_t> declared;
        for (const auto& argument : command.arguments)
            declared.push_back(value_index(argument.type));
        EXPECT_EQ(command.invoker.value_kinds, declared) << command.name;
        EXPECT_EQ(command.invoker.takes_window, command.takes_window) << command.name;
    }
}

// Extra body keys are ignored. request_screen_capture_permission appears twice, and the second
// call must answer the same as the first. None of these calls may send a host event.
TEST_F(Table, AnswersTheFixedRecordsByteForByte) {
    const std::string capture =
        R"({"supported":false,"granted":false,"preflight":true,"captureProbe":false,"bundleScoped":false,"error":null})";
    struct Case {
        const char* name;
        std::string json;
    };
    for (const Case& c : std::vector<Case>{
             {"get_app_about", R"({"name":"Moxtail","version":"0.3.1","commit":"unknown"})"},
             {"get_platform_windows", "[]"},
             {"release_pet_keyboard_focus", "null"},
             {"get_control_permission_status", R"({"ready":true,"inputMonitoring":true,"accessibility":true})"},
             {"get_screen_capture_permission_status", capture},
             {"request_screen_capture_permission", capture},
             {"request_screen_capture_permission", capture},
         }) {
        auto answer = call(c.name, Json::parse(R"({"app":1,"extra":true})"));
        EXPECT_TRUE(answer.ok) << c.name;
        EXPECT_EQ(answer.text, c.json) << c.name;
    }
    EXPECT_TRUE(host.events().empty());
}

// Invalid arguments give an "invalid args" text, while valid ones reach "not available yet". The
// array body [1,2] passes for get_notifications because that command declares no required keys.
TEST_F(Table, CommandsOfUnbuiltOwnersDecodeFirstThenSayTheyAreNotAvailable) {
    struct Case {
        const char* name;
        const char* body;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"get_notifications", "{}", "get_notifications is not available yet"},
             {"get_notifications", "[1,2]", "get_notifications is not available yet"},
             {"set_liveliness", "{}",
              "invalid args `liveliness` for command `set_liveliness`: command set_liveliness missing required key "
              "liveliness"},
             {"set_liveliness", R"({"liveliness":"0.5"})",
              "invalid args `liveliness` for command `set_liveliness`: invalid type: string \"0.5\", expected a "
              "number"},
             {"capture_context_window", R"({"x":1,"y":2,"width":3,"height":4,"z":5})",
              "capture_context_window is not available yet"},
             {"show_screen_osd", R"({"points":[],"durationMs":1500.5})",
              "invalid args `durationMs` for command `show_screen_osd`: invalid type: floating point `1500.5`, "
              "expected an unsigned integer"},
             {"show_screen_osd", R"({"points":[[1,2,3]],"durationMs":null})", "show_screen_osd is not available yet"},
             {"upload_avatar", R"({"originalName":"a.zip","bytes":[1,256]})",
              "invalid args `bytes` for command `upload_avatar`: invalid value: integer `256`, expected a byte (0 to "
              "255)"},
             {"probe_ai_chat_provider", R"({"provider":"Codex"})",
              "invalid args `provider` for command `probe_ai_chat_provider`: unknown variant `Codex`, expected one of "
              "`vornhook`, `openclaw`, `hermes`, `opencode`, `claude_code`, `codex`, `codex_desktop`"},
             {"ask_ai_chat", "{}",
              "invalid args `message` for command `ask_ai_chat`: command ask_ai_chat missing required key message"},
             {"ask_ai_chat", R"({"message":"hi","imageDataUrl":null})", "ask_ai_chat is not available yet"},
             {"ask_ai_chat_stream", R"({"message":"hi"})",
              "invalid args `requestId` for command `ask_ai_chat_stream`: command ask_ai_chat_stream missing "
              "required key requestId"},
         }) {
        auto answer = call(c.name, Json::parse(c.body));
        EXPECT_FALSE(answer.ok) << c.name;
        EXPECT_EQ(answer.text, c.text) << c.name;
    }
}

// These names are left to the host; command_not_found_text builds the host's reply, "command
// <name> not found".
TEST_F(Table, LeavesNamesOutsideTheTableToTheHost) {
    for (const char* name : {"GET_CONFIG", "get_config ", "getConfig", "plugin:dialog|open"}) {
        auto page_call = log.make_call(name);
        EXPECT_FALSE(dispatch_command(app, page_call)) << name;
        EXPECT_TRUE(page_call.responder) << name;
    }
    EXPECT_EQ(bridge::command_not_found_text("GET_CONFIG"), "command GET_CONFIG not found");
}

namespace {

// The texts between single quotes on one line, in order.
std::vector<std::string> quoted_words(const std::string& line) {
    std::vector<std::string> words;
    // After a word is pushed, open jumps to its closing quote, so the next find starts past it.
    // "['m', 'cmd', 'a']" gives m, cmd, a. A quote without a partner ends the scan.
    for (std::size_t open = line.find('\''); open != std::string::npos; open = line.find('\'', open + 1)) {
        auto close = line.find('\'', open + 1);
        if (close == std::string::npos)
            break;
        words.push_back(line.substr(open + 1, close - open - 1));
        open = close;
    }
    return words;
}

} // namespace

// The pages' command object names its commands and argument keys again; both lists must agree.
TEST(PagesCommandObject, MatchesTheTable) {
    // Skips lines up to the start of the COMMAND_METHODS array. If that line is never found, the
    // loop reads the whole file and the checks at the end fail.
    std::istringstream source(test::read_file(MOXTAIL_SOURCE_DIR "/web/ui/shared/bridge.js"));
    std::string line;
    while (std::getline(source, line) && line.find("export const COMMAND_METHODS = [") == std::string::npos) {
    }
    std::size_t count = 0;
    // On each entry line, words[0] is the page's method name, words[1] is the command name and the
    // rest are argument keys, which must match the table's declared keys in order.
    while (std::getline(source, line) && line != "];") {
        auto words = quoted_words(line);
        ASSERT_GE(words.size(), 2u) << line;
        ++count;
        const Command* command = command_table().find(words[1]);
        ASSERT_NE(command, nullptr) << words[0] << " calls " << words[1];
        std::vector<std::string> declared;
        for (const auto& argument : command->arguments)
            declared.push_back(argument.key);
        EXPECT_EQ(std::vector<std::string>(words.begin() + 2, words.end()), declared) << words[1];
    }
    // Fails if the file ended before the closing "];"; the count pins the list at 35 entries.
    EXPECT_EQ(line, "];");
    EXPECT_EQ(count, 35u);
}
