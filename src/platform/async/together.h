#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace veltaro {

// Where the calling thread runs: the branch it takes of each runTogether around it,
// outermost first. Requests of two branches of one runTogether are independent of each
// other (the tests' request counting reads this to tell them apart).
struct TogetherBranch {
    std::uint64_t group = 0;
    std::size_t branch = 0;
};
inline std::vector<TogetherBranch>& togetherPath()
{
    thread_local std::vector<TogetherBranch> path;
    return path;
}

// Runs independent blocking calls (reads of one document's child tables) at the same time
// and returns when all have ended, so a project far away answers them in one round trip
// instead of one after another. The caller's thread runs the first; a failure is rethrown
// once every call has ended (the first in the given order).
inline void runTogether(const std::vector<std::function<void()>>& calls)
{
    static std::atomic<std::uint64_t> groups{0};
    const std::uint64_t group = ++groups;
    const std::vector<TogetherBranch> around = togetherPath();
    std::vector<std::exception_ptr> errors(calls.size());
    const auto run = [&](size_t i) {
        std::vector<TogetherBranch> saved = std::move(togetherPath());
        togetherPath() = around;
        togetherPath().push_back({group, i});
        try {
            calls[i]();
        } catch (...) {
            errors[i] = std::current_exception();
        }
        togetherPath() = std::move(saved);
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < calls.size(); ++i) {
        try {
            helpers.emplace_back(run, i);
        } catch (const std::system_error&) {
            break; // no thread to be had: the rest run here, one after another
        }
    }
    if (!calls.empty())
        run(0);
    for (size_t i = helpers.size() + 1; i < calls.size(); ++i)
        run(i);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace veltaro
