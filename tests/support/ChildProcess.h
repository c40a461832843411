#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillory::test {

// Another program started by a test, with pipes to its standard input and output; its standard
// error is the test's unless told otherwise. Tests use it for a second process on the same files: a
// holder of a lock, a second writer. Throws std::runtime_error when the program cannot be started.
class ChildProcess {
public:
    // Where the program's standard error goes: the test's, or into the output readLine() reads.
    enum class Errors { ToTest, WithOutput };
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 Errors errors = Errors::ToTest);
    ~ChildProcess(); // ends the program when it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its output without the line end (the last one may have none); nothing once
    // the output has ended.
    std::optional<std::string> readLine();
    // Ends its standard input: its next read sees the end.
    void closeInput();
    // Waits for the program to end and gives its exit code (-1 on Linux when a signal ended it).
    int wait();
    // Ends the program at once, as the task manager does (SIGKILL, TerminateProcess), unless it
    // has ended already; then wait().
    int kill();
    // Sends the program the signal (Linux only: Windows has no signals between processes).
    void signal(int number);

private:
    // What is left of the output once it has ended: a last line without a line end, if any.
    static std::optional<std::string> takeLastLine(std::string& pending) {
        if (pending.empty())
            return std::nullopt;
        return std::exchange(pending, {});
    }
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace quillory::test
