/*
 * Tests dispatch_command against a small CommandTable built by hand, on an App with a fake host. A
 * sync command decodes its arguments in declared order, stops at the first bad one, runs the body
 * and answers through the call's responder. A task command is moved to a worker thread, which
 * decodes and answers by itself. The fixture shares one AnswerLog and one Gate across these calls,
 * and TearDown shuts the App down before the fixture's members are destroyed.
 */
#include "answer_log.h"
#include "commands/dispatch.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace moxtail;
using namespace moxtail::commands;

namespace {

// A global counter reset by each test, so a test can show that rejected calls never reached the
// body.
std::atomic<int> echo_runs{0};

// The body gets the App and then the decoded values in the table's declared order; body(echo)
// binds it to those argument types.
Result<OrderedJson> echo(const App&, const std::string& text, double number,
                         const std::optional<std::uint64_t>& limit) {
    ++echo_runs;
    OrderedJson out = OrderedJson::object();
    out["text"] = text;
    out["number"] = number;
    // An absent limit is answered as JSON null.
    out["limit"] = limit ? OrderedJson(*limit) : OrderedJson();
    return out;
}

// Bound with body_with_window, so the calling window comes before the decoded label.
Result<OrderedJson> where_am_i(const App&, const std::string& window, const std::string& label) {
    return OrderedJson(window + "/" + label);
}

// Wraps a body that needs neither the window nor any decoded values.
Invoker runner(std::function<Result<OrderedJson>()> run) {
    Invoker invoker;
    invoker.run = [run](const App&, const std::string&, std::vector<ArgValue>&) { return run(); };
    return invoker;
}

// A gate that a task body waits on, with a deadline so a broken test cannot hang.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;

    // Returns false if the gate is still closed after 5 seconds, so the task answers with an error
    // instead of blocking forever.
    bool wait() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return open; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

class Dispatch : public ::testing::Test {
protected:
    // Shuts the App down after each test, before the fixture's members are destroyed.
    void TearDown() override { app.shutdown(); }

    // Each entry gives the name, the arguments in declared order, the kind, whether the window is
    // passed, and the invoker.
    CommandTable make_table() {
        return CommandTable({
            {"echo",
             {{"text", ArgType::text}, {"number", ArgType::number}, {"limit", ArgType::optional_unsigned}},
             Kind::sync,
             false,
             body(echo)},
            {"where_am_i", {{"label", ArgType::text}}, Kind::sync, true, body_with_window(where_am_i)},
            {"throws", {}, Kind::sync, false, runner([]() -> Result<OrderedJson> {
                 throw std::runtime_error("disk on fire");
             })},
            {"ordered", {}, Kind::sync, false, runner([] {
                 OrderedJson out = OrderedJson::object();
                 out["zeta"] = 1;
                 out["alpha"] = std::numeric_limits<double>::quiet_NaN();
                 out["mid"] = OrderedJson::array({INFINITY, 0.5});
                 return Result<OrderedJson>(out);
             })},
            {"nothing", {}, Kind::sync, false, runner([] { return Result<OrderedJson>(OrderedJson()); })},
            {"refuses", {}, Kind::sync, false, runner([] { return Result<OrderedJson>(fail("cannot \"do\" it")); })},
            {"pending", {{"text", ArgType::text}}, Kind::sync, false, not_built()},
            {"slow", {{"id", ArgType::text}}, Kind::task, false, slow_invoker()},
        });
    }

    // Only the id "first" blocks on the gate. Any other id answers at once, which lets a later
    // task finish before an earlier one.
    Invoker slow_invoker() {
        Invoker invoker;
        invoker.run = [this](const App&, const std::string&, std::vector<ArgValue>& values) -> Result<OrderedJson> {
            // values[0] is the decoded "id" text, the only declared argument.
            const auto& id = std::get<std::string>(values[0]);
            if (id == "first" && !gate.wait())
                return fail("gate never opened");
            return OrderedJson(id);
        };
        return invoker;
    }

    // answered counts every answer in the log, so waiting for ++answered waits for this call's
    // answer even if dispatch gives it on another thread. back() is then this call's answer.
    bridge::Answer call_sync(const std::string& name, Json body = Json::object()) {
        auto call = log.make_call(name, std::move(body));
        EXPECT_TRUE(dispatch_command(app, table, call)) << name;
        EXPECT_TRUE(log.wait_for(++answered));
        return log.answers().back().answer;
    }

    test::FakeHost host;
    App app{host, "/nonexistent/moxtail-test", 4};
    test::AnswerLog log;
    Gate gate;
    CommandTable table = make_table();
    std::size_t answered = 0;
};

} // namespace

TEST_F(Dispatch, DecodesInDeclaredOrderAndRunsTheBody) {
    echo_runs = 0;
    // Keys arrive in a different order from the declared one, and the extra key is ignored. The
    // answer shows 2.0 because a number argument is decoded as a double.
    auto answer = call_sync("echo", Json::parse(R"({"number":2,"text":"hi","limit":null,"other":1})"));
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, R"({"text":"hi","number":2.0,"limit":null})");
    EXPECT_EQ(echo_runs, 1);
}

TEST_F(Dispatch, ABadArgumentStopsTheCallBeforeTheBody) {
    echo_runs = 0;
    struct Case {
        const char* body;
        const char* error;
    };
    // The first case is missing text and also has a bad number, and only text is reported, so the
    // first failing argument in declared order wins.
    for (const Case& c : std::vector<Case>{
             {R"({"number":"1"})", "invalid args `text` for command `echo`: command echo missing required key text"},
             {R"({"text":"a","number":"1"})",
              "invalid args `number` for command `echo`: invalid type: string \"1\", expected a number"},
             {R"({"text":"a","number":1,"limit":-3})",
              "invalid args `limit` for command `echo`: invalid value: integer `-3`, expected an unsigned integer"},
         }) {
        auto answer = call_sync("echo", Json::parse(c.body));
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text, c.error);
    }
    EXPECT_EQ(echo_runs, 0);
}

// "main" is the window AnswerLog puts on every call.
TEST_F(Dispatch, PassesTheCallingWindowFirst) {
    auto answer = call_sync("where_am_i", Json::parse(R"({"label":"x"})"));
    EXPECT_EQ(answer.text, R"("main/x")");
}

TEST_F(Dispatch, AnswersValuesNullsAndErrorsAsJsonOrText) {
    struct Case {
        const char* name;
        bool ok;
        const char* text;
    };
    // An exception in the body is answered as "<name> failed: <what>"; the pending command with no
    // arguments fails in decoding before reaching not_built.
    for (const Case& c : std::vector<Case>{
             {"ordered", true, R"({"zeta":1,"alpha":null,"mid":[null,0.5]})"},
             {"nothing", true, "null"},
             {"refuses", false, "cannot \"do\" it"},
             {"throws", false, "throws failed: disk on fire"},
             {"pending", false, "invalid args `text` for command `pending`: command pending missing required key text"},
         }) {
        auto answer = call_sync(c.name);
        EXPECT_EQ(answer.ok, c.ok) << c.name;
        EXPECT_EQ(answer.text, c.text) << c.name;
    }
    // With valid arguments, the pending command gets past decoding and answers that it is not
    // available yet.
    EXPECT_EQ(call_sync("pending", Json::parse(R"({"text":""})")).text, "pending is not available yet");
}

// Names must match exactly, including case and spaces. A false result leaves the responder in the
// call for the host, and nothing is answered.
TEST_F(Dispatch, LeavesUnknownNamesToTheHost) {
    for (const char* name : {"ECHO", "echo ", " echo", "ech", ""}) {
        auto call = log.make_call(name);
        EXPECT_FALSE(dispatch_command(app, table, call)) << name;
        EXPECT_TRUE(call.responder) << name;
    }
    EXPECT_TRUE(log.answers().empty());
}

// The second task answers while the first is blocked at the gate; releasing the gate lets the
// first answer next, so answers come in the order the tasks finish, not the order they were sent.
TEST_F(Dispatch, TasksAnswerInTheOrderTheyFinish) {
    auto first = log.make_call("slow", Json::parse(R"({"id":"first"})"), "first");
    auto second = log.make_call("slow", Json::parse(R"({"id":"second"})"), "second");
    ASSERT_TRUE(dispatch_command(app, table, first));
    ASSERT_TRUE(dispatch_command(app, table, second));
    // Dispatching a task moves the responder out of the caller's call object.
    EXPECT_FALSE(first.responder);
    ASSERT_TRUE(log.wait_for(1));
    gate.release();
    ASSERT_TRUE(log.wait_for(2));
    auto answers = log.answers();
    EXPECT_EQ(answers[0].tag, "second");
    EXPECT_EQ(answers[0].answer.text, R"("second")");
    EXPECT_EQ(answers[1].tag, "first");
    EXPECT_EQ(answers[1].answer.text, R"("first")");
}

// The decoding error is answered on a worker thread, not on the thread that called dispatch.
TEST_F(Dispatch, ATaskDecodesAndRejectsItsArgumentsItself) {
    auto call = log.make_call("slow", Json::parse(R"({"id":7})"));
    ASSERT_TRUE(dispatch_command(app, table, call));
    ASSERT_TRUE(log.wait_for(1));
    auto answer = log.answers()[0];
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    EXPECT_EQ(answer.answer.text, "invalid args `id` for command `slow`: invalid type: integer `7`, expected a string");
}

// A task dispatched after shutdown is still handled and answered with a refusal, not dropped.
TEST_F(Dispatch, ATaskAfterShutdownIsStillAnswered) {
    app.shutdown();
    auto call = log.make_call("slow", Json::parse(R"({"id":"late"})"));
    ASSERT_TRUE(dispatch_command(app, table, call));
    ASSERT_TRUE(log.wait_for(1));
    EXPECT_EQ(log.answers()[0].answer.text, "slow cannot start: Moxtail is shutting down");
}
