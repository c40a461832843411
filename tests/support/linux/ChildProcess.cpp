/*
 * Forks and runs a program with pipes to its standard input and output, and to its error output
 * too when errors is WithOutput. readLine splits the output into lines, keeping a partial line in
 * pending between calls. wait reaps the child once and keeps its exit code. kill sends SIGKILL to
 * a child that has not finished and then waits. The destructor kills the child and closes both
 * pipes.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace quillory::test {

struct ChildProcess::Impl {
    pid_t pid = -1;
    int input = -1;  // our end of its standard input
    int output = -1; // our end of its standard output
    std::string pending;
    bool finished = false;
    int exitCode = -1;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           Errors errors)
    : impl_(std::make_unique<Impl>()) {
    int toChild[2], fromChild[2];
    // O_CLOEXEC keeps the pipe ends out of the new program; dup2 gives the standard descriptors
    // copies without that flag.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for " + program);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    impl_->pid = ::fork();
    if (impl_->pid < 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(errno));
    // In the child: if execv fails, it exits with 127, which wait() then returns.
    if (impl_->pid == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        if (errors == Errors::WithOutput)
            ::dup2(fromChild[1], STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    impl_->input = toChild[1];
    impl_->output = fromChild[0];
}

ChildProcess::~ChildProcess() {
    kill();
    closeInput();
    if (impl_->output >= 0)
        ::close(impl_->output);
}

std::optional<std::string> ChildProcess::readLine() {
    while (true) {
        const std::size_t end = impl_->pending.find('\n');
        if (end != std::string::npos) {
            std::string line = impl_->pending.substr(0, end);
            impl_->pending.erase(0, end + 1);
            return line;
        }
        char buffer[512];
        const ssize_t n = ::read(impl_->output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 is end of output and a negative one an error; the unterminated rest goes
        // through takeLastLine.
        if (n <= 0)
            return takeLastLine(impl_->pending);
        impl_->pending.append(buffer, static_cast<std::size_t>(n));
    }
}

void ChildProcess::closeInput() {
    if (impl_->input >= 0)
        ::close(impl_->input);
    impl_->input = -1;
}

int ChildProcess::wait() {
    if (impl_->finished)
        return impl_->exitCode;
    int status = 0;
    // Retried while interrupted by a signal.
    while (::waitpid(impl_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    impl_->finished = true;
    // A child ended by a signal, as after kill(), gives -1.
    impl_->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return impl_->exitCode;
}

int ChildProcess::kill() {
    if (!impl_->finished)
        ::kill(impl_->pid, SIGKILL);
    return wait();
}

void ChildProcess::signal(int number) {
    if (!impl_->finished)
        ::kill(impl_->pid, number);
}

} // namespace quillory::test
