/*
 * Installs, removes and runs the program as a Windows service in its own process. run() publishes
 * its state through the running pointer and gives its thread to the service dispatcher, which
 * calls serviceMain on another thread. serviceMain registers onControl, reports running and calls
 * the work with a test that stays true until onControl sets the stop flag. The work's result, or 1
 * if it throws, is reported on stopping and returned by run().
 */
#include "platform/Service.h"

#include "core/Error.h"
#include "platform/win/Win32Support.h"

#include <windows.h>

#include <atomic>
#include <thread>
#include <utility>

namespace quillory::platform::service {

namespace {

// Owns a manager or service handle; moving empties the source, so only one owner closes it.
class Handle {
public:
    explicit Handle(SC_HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_)
            ::CloseServiceHandle(handle_);
    }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    SC_HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    SC_HANDLE handle_;
};

// The default takes GetLastError() at the call, so it reports the failed call just before.
[[noreturn]] void fail(const std::string& what, DWORD code = ::GetLastError()) {
    throw Error(what + ": " + win::systemMessage(code));
}

std::wstring wide(const std::string& text) {
    return win::widePath(text);
}

Handle openManager(DWORD access) {
    Handle manager(::OpenSCManagerW(nullptr, nullptr, access));
    if (!manager)
        fail("cannot open the service manager (administrator rights are needed)");
    return manager;
}

// The state of the running service, for the manager's control handler and the work's thread.
struct Running {
    std::wstring name;
    SERVICE_STATUS_HANDLE status = nullptr;
    std::atomic<bool> stopAsked{false};
    const Work* work = nullptr;
    int code = 0;
};
// serviceMain and onControl reach the state only through this pointer, which is set while run()
// waits in the dispatcher.
Running* running = nullptr;

void report(DWORD state, DWORD exitCode = NO_ERROR) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    // Stop and shutdown are accepted only while running.
    status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    // A nonzero work code goes out as a service-specific error carrying it; e.g. 3 gives
    // ERROR_SERVICE_SPECIFIC_ERROR with 3.
    status.dwWin32ExitCode = exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    status.dwServiceSpecificExitCode = exitCode;
    status.dwWaitHint = state == SERVICE_STOP_PENDING ? 30'000 : 0; // a cycle ends its group
    ::SetServiceStatus(running->status, &status);
}

DWORD WINAPI onControl(DWORD control, DWORD, void*, void*) {
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        running->stopAsked = true;
        report(SERVICE_STOP_PENDING);
        return NO_ERROR;
    }
    // Interrogate only asks for the status again; every other control is refused.
    return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI serviceMain(DWORD, wchar_t**) {
    running->status = ::RegisterServiceCtrlHandlerExW(running->name.c_str(), onControl, nullptr);
    // Without a status handle nothing can be reported, so the work never runs.
    if (!running->status)
        return;
    report(SERVICE_RUNNING);
    try {
        running->code = (*running->work)([] { return !running->stopAsked.load(); });
    } catch (...) {
        running->code = 1;
    }
    report(SERVICE_STOPPED, DWORD(running->code));
}

} // namespace

void install(const std::string& name, const std::string& displayName,
             const std::string& description, const std::string& commandLine) {
    const Handle manager = openManager(SC_MANAGER_CREATE_SERVICE);
    const Handle service(::CreateServiceW(
        manager.get(), wide(name).c_str(), wide(displayName).c_str(), SERVICE_ALL_ACCESS,
        SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
        wide(commandLine).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service)
        fail("cannot register the service " + name);
    std::wstring text = wide(description);
    // The text outlives the call; if setting the description fails, the service stays registered
    // without one.
    SERVICE_DESCRIPTIONW about{text.data()};
    ::ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &about);
}

bool remove(const std::string& name) {
    const Handle manager = openManager(SC_MANAGER_CONNECT);
    const Handle service(::OpenServiceW(manager.get(), wide(name).c_str(),
                                        SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (!service) {
        if (::GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST)
            return false;
        fail("cannot open the service " + name);
    }
    SERVICE_STATUS status{};
    // A service that is not running refuses the stop and is deleted at once; otherwise this polls
    // up to 300 times 100 ms, 30 s, the same as the stop wait hint.
    if (::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
        // A cycle in progress ends its group first.
        for (int i = 0; i < 300 && status.dwCurrentState != SERVICE_STOPPED; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!::QueryServiceStatus(service.get(), &status))
                break;
        }
    }
    // A service already marked for deletion counts as removed.
    if (!::DeleteService(service.get()) && ::GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE)
        fail("cannot remove the service " + name);
    return true;
}

int run(const std::string& name, const Work& work) {
    Running state;
    state.name = wide(name);
    state.work = &work;
    running = &state;
    SERVICE_TABLE_ENTRYW table[] = {{state.name.data(), serviceMain}, {nullptr, nullptr}};
    const bool dispatched = ::StartServiceCtrlDispatcherW(table);
    const DWORD error = ::GetLastError();
    running = nullptr;
    if (!dispatched)
        fail("not started by the service manager", error);
    return state.code;
}

} // namespace quillory::platform::service
