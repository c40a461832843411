#include "support/ChildProcess.h"

#include <stdexcept>
#include <windows.h>

namespace quillory::test {

namespace {

// Paths and arguments are bytes in the ANSI code page, as the narrow file functions take them.
std::wstring wide(const std::string& text) {
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), result.data(), length);
    return result;
}

// One argument quoted as the C runtime's command-line parser splits it again: backslashes are
// literal unless they come before a quote, where they are doubled.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

// A pipe whose child end is inherited and whose own end is not.
void makePipe(HANDLE& read, HANDLE& write, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!::CreatePipe(&read, &write, &inherit, 0))
        throw std::runtime_error("no pipe for a child process");
    ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

void closeHandle(HANDLE& handle) {
    if (handle) {
        ::CloseHandle(handle);
        handle = nullptr;
    }
}

} // namespace

struct ChildProcess::Impl {
    PROCESS_INFORMATION process{};
    HANDLE input = nullptr;  // our end of its standard input
    HANDLE output = nullptr; // our end of its standard output
    std::string pending;
    bool finished = false;
    int exitCode = -1;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           Errors errors)
    : impl_(std::make_unique<Impl>()) {
    HANDLE childInput = nullptr, childOutput = nullptr;
    makePipe(childInput, impl_->input, true);
    makePipe(impl_->output, childOutput, false);

    std::wstring commandLine = quoted(wide(program));
    for (const std::string& argument : arguments)
        commandLine += L" " + quoted(wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError =
        errors == Errors::WithOutput ? childOutput : ::GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring application = wide(program);
    // Wine now and then refuses a start with an internal error (1359) while its server is busy
    // starting other processes; a moment later the same start goes through.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0)
            ::Sleep(200);
        started = ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   0, nullptr, nullptr, &startup, &impl_->process);
        error = started ? 0 : ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR)
            break;
    }
    closeHandle(childInput);
    closeHandle(childOutput);
    if (!started) {
        closeHandle(impl_->input);
        closeHandle(impl_->output);
        throw std::runtime_error("cannot start " + program + " (error " + std::to_string(error) +
                                 ")");
    }
}

ChildProcess::~ChildProcess() {
    kill();
    closeInput();
    closeHandle(impl_->output);
    closeHandle(impl_->process.hThread);
    closeHandle(impl_->process.hProcess);
}

std::optional<std::string> ChildProcess::readLine() {
    while (true) {
        const std::size_t end = impl_->pending.find('\n');
        if (end != std::string::npos) {
            std::string line = impl_->pending.substr(0, end);
            impl_->pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') // a child's text-mode output
                line.pop_back();
            return line;
        }
        char buffer[512];
        DWORD n = 0;
        if (!::ReadFile(impl_->output, buffer, sizeof buffer, &n, nullptr) || n == 0)
            return takeLastLine(impl_->pending);
        impl_->pending.append(buffer, n);
    }
}

void ChildProcess::closeInput() {
    closeHandle(impl_->input);
}

int ChildProcess::wait() {
    if (impl_->finished)
        return impl_->exitCode;
    ::WaitForSingleObject(impl_->process.hProcess, INFINITE);
    DWORD code = 0;
    impl_->finished = true;
    impl_->exitCode = ::GetExitCodeProcess(impl_->process.hProcess, &code) ? int(code) : -1;
    return impl_->exitCode;
}

int ChildProcess::kill() {
    if (!impl_->finished)
        ::TerminateProcess(impl_->process.hProcess, 1);
    return wait();
}

} // namespace quillory::test
