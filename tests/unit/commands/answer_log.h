/*
 * Builds CommandCalls whose responders record each answer in a shared list under a mutex, with the
 * caller's tag and the answering thread's id. Each new answer wakes threads waiting in wait_for,
 * so a test can wait for answers given on worker threads and then read a copy of the list in
 * arrival order.
 */
#pragma once

#include "bridge/call.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace moxtail::test {

struct LoggedAnswer {
    std::string tag;
    bridge::Answer answer;
    std::thread::id thread;
};

// Collects the answers of calls made through make_call, from any thread.
class AnswerLog {
public:
    // Every call comes from window "main". The responder captures this object, so the log must
    // outlive every call it made.
    bridge::CommandCall make_call(const std::string& name, Json body = Json::object(), const std::string& tag = "") {
        bridge::CommandCall call;
        call.name = name;
        call.body = std::move(body);
        call.window = "main";
        call.responder = [this, tag](bridge::Answer answer) {
            std::lock_guard lock(m_mutex);
            m_answers.push_back({tag, std::move(answer), std::this_thread::get_id()});
            m_changed.notify_all();
        };
        return call;
    }

    // count is the total number of answers so far, not a number of new ones. The result is false
    // if that total is not reached before the timeout.
    bool wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_answers.size() >= count; });
    }

    // Returns a copy taken under the lock, so callers can read it while workers keep answering.
    std::vector<LoggedAnswer> answers() const {
        std::lock_guard lock(m_mutex);
        return m_answers;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<LoggedAnswer> m_answers;
};

} // namespace moxtail::test
