#pragma once

#include "platform/InstanceSlots.h"

#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace quillory {

class Dialogs;

// Keeps a second copy of the program, started from the same file, from running beside the
// first. Each running copy holds one of maxInstances() slots (platform::InstanceSlots): a lock
// that the system grants to one process at a time and drops when the process dies, so two copies
// started at the same moment cannot both take the last slot and a killed copy never blocks the
// next start. The holder of a slot listens on a local socket named after it; a refused copy asks
// the copy that started last through it to come forward.
class InstanceGuard {
public:
    // programPath: the program file, e.g.
    // QFile::encodeName(QCoreApplication::applicationFilePath()). Copies of one file share their
    // slots however the path is spelled; a copy of the program in another folder has slots of its
    // own. lockFolder: where the locks and sockets live on Linux; empty for the user's runtime
    // folder.
    explicit InstanceGuard(std::string programPath, std::string lockFolder = {});
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Set before claim(). A guard that is not enabled lets every copy run and takes nothing.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // How many copies may run at once; 0 counts as 1, since the first copy always runs.
    unsigned maxInstances() const { return maxInstances_; }
    void setMaxInstances(unsigned count) { maxInstances_ = count; }

    // Runs in a refused copy before the running copy is asked to come forward; the tray program
    // tells the user here (showAnotherCopyRunning).
    std::function<void()> onMaxInstancesReached;
    // Runs in a running copy, from the event loop, when a refused copy asks it to come forward.
    std::function<void()> onActivationRequested;

    // True when this copy may run: the guard is off, or this copy took a slot, which it keeps
    // until the guard is destroyed. False when every slot is taken: onMaxInstancesReached has
    // run, the copy that started last has been asked to come forward, and this copy should end
    // without doing anything else. Throws quillory::Error when the lock or the socket cannot be
    // made.
    bool claim();
    // True while this copy holds a slot.
    bool holdsSlot() const;

private:
    void listen(const std::string& socketName);
    void serve(QLocalSocket* socket);
    void bringRunningCopyForward(const platform::InstanceSlots& instanceSlots,
                                 unsigned slotCount) const;
    bool askNewestHolderToComeForward(const platform::InstanceSlots& instanceSlots,
                                      unsigned slotCount) const;

    std::string programPath_;
    std::string lockFolder_;
    bool enabled_ = true;
    unsigned maxInstances_ = 1;
    // The server must close, removing its socket, before the lock goes: the next holder of the
    // slot makes a socket of the same name.
    std::unique_ptr<platform::InstanceSlots::Slot> slot_;
    std::unique_ptr<QLocalServer> server_;
};

// The refused copy's message: "Another copy of this application is already running!"
void showAnotherCopyRunning(Dialogs& dialogs);

} // namespace quillory
