#pragma once

#include <functional>
#include <string>

// A program the system's service manager runs (Windows). Linux has systemd units instead, which
// need nothing of the program: there every call fails or says no.
namespace quillory::platform::service {

// Registers commandLine (the program's path first, quoted) as service name, started
// automatically with the system under the local system account. Throws quillory::Error.
void install(const std::string& name, const std::string& displayName,
             const std::string& description, const std::string& commandLine);
// Stops service name if it runs, then removes it. Throws quillory::Error; false when no such
// service was registered.
bool remove(const std::string& name);

// The work of a service: it runs until keepGoing() returns false and gives its exit code.
using Work = std::function<int(const std::function<bool()>& keepGoing)>;
// Hands this process to the service manager, which started it as service name: reports it
// running, runs work on this thread until the manager asks it to stop (keepGoing() then turns
// false), reports it stopped and returns work's code. Throws quillory::Error when the process was
// not started by the service manager.
int run(const std::string& name, const Work& work);

} // namespace quillory::platform::service
