/*
 * Runs the TCP or Serial channel through a ChannelHost. The keep-going test and the failure
 * callback are set before start. A failed start writes one line to err and returns Failure. After
 * a good start, the journal names what listens, the event loop runs until a stop is asked or the
 * channel dies, the host stops, and the last queued reports are delivered. The exit is Failure
 * only when the channel was lost.
 */
#include "cli/WithQt.h"

#include "channels/ChannelHost.h"
#include "channels/SerialQueryHandler.h"
#include "channels/TcpListenOptions.h"
#include "cli/CommandLine.h"
#include "cli/ServeJournal.h"
#include "platform/Process.h"
#include "settings/Options.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace quillory::cli {

namespace {

// keepGoing and channelAlive are polled at this interval, so a stop waits up to 100 ms to be
// noticed.
constexpr int kPollMs = 100;

constexpr const char* kOpenToEveryone =
    "the TCP channel listens on every address for everyone; TCPBind and TCPAllowFrom restrict it";

std::string describeStart(const ChannelHost& host, const std::string& type) {
    const SettingsFile settings(host.settingsPath());
    if (parseTransferType(type) == TransferType::Tcp) {
        const TcpListenOptions& tcp = host.tcpOptions();
        std::string line = "TCP listening on " + tcp.where(host.tcpPort());
        if (!tcp.allowFrom.allowsEveryone())
            line += ", for " + tcp.allowFrom.text() + " only";
        return line;
    }
    return "Serial " + platform::serialDevicePath(readOption(settings, option::commPort)) +
           " 9600 8N1";
}

// Each failure names the setting to check. NoChannel and Started fall through to the TransferType
// line.
std::string describeFailure(ChannelHost::StartResult result, const std::string& type,
                            const std::string& settingsPath, const std::string& why) {
    const SettingsFile settings(settingsPath);
    switch (result) {
    case ChannelHost::StartResult::TcpCannotListen:
    case ChannelHost::StartResult::TcpNotListening: {
        const std::string bind = readOption(settings, option::tcpBind);
        return "cannot listen on TCP port \"" + readOption(settings, option::tcpPort) +
               "\" (TCPPort)" + (bind.empty() ? "" : " of \"" + bind + "\" (TCPBind)") + ": " + why;
    }
    case ChannelHost::StartResult::TcpBadSettings:
        return "cannot start the TCP channel: " + why;
    case ChannelHost::StartResult::PortUnavailable:
        return "cannot open the serial port (CommPort): " + why;
    case ChannelHost::StartResult::NoResultFolder:
        return "cannot write into the result folder (NetworkResult): " + why;
    case ChannelHost::StartResult::NoChannel:
    case ChannelHost::StartResult::Started:
        break;
    }
    return "TransferType \"" + type + "\" names no channel: it must be Network, TCP or Serial.";
}

// Runs the event loop until keepGoing() says stop or the channel is gone.
void runUntilStopped(const std::function<bool()>& keepGoing, const ChannelHost& host) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!keepGoing() || !host.channelAlive())
            loop.quit();
    });
    poll.start(kPollMs);
    // Tested once before exec, so a stop already asked returns at once instead of after the first
    // tick.
    if (keepGoing() && host.channelAlive())
        loop.exec();
}

} // namespace

int serveQueryChannel(const std::string& settingsPath, const std::string& type, std::ostream& err,
                      const std::function<bool()>& keepGoing,
                      const std::function<std::string()>& whyStopped) {
    ChannelHost host(settingsPath);
    ServeJournal journal(err);
    host.setKeepGoing(keepGoing);
    host.onChannelFailure([&journal](const std::string& message) { journal.line(message); });
    const ChannelHost::StartResult started = host.start(parseTransferType(type));
    if (started != ChannelHost::StartResult::Started) {
        err << "quillory-cli serve: "
            << describeFailure(started, type, settingsPath, host.errorText()) << "\n";
        return Failure;
    }
    journal.line(describeStart(host, type));
    if (host.runningChannel() == TransferType::Tcp && host.tcpOptions().openToEveryone())
        journal.line(std::string("warning: ") + kOpenToEveryone);
    runUntilStopped(keepGoing, host);
    // Read before stop, so it tells whether the channel died while running, not whether it was
    // stopped.
    const bool lost = !host.channelAlive();
    host.stop();
    // No event loop runs any more, so queued calls to host are delivered here or not at all.
    QCoreApplication::sendPostedEvents(&host, QEvent::MetaCall); // the last reports
    if (lost)
        journal.line("the channel was lost; stopping");
    else
        journal.stopping(whyStopped);
    // A lost channel gives Failure; a stop that was asked for gives Success.
    return lost ? Failure : Success;
}

// Starts the channel through checks.channel, notes the open-to-everyone warning, then stops the
// host again.
ChannelTrial tryChannel(const startup::StartupChecks& checks, const std::string& settingsPath) {
    ChannelHost host(settingsPath);
    ChannelTrial trial{checks.channel(host), {}};
    if (host.runningChannel() == TransferType::Tcp && host.tcpOptions().openToEveryone())
        trial.warning = kOpenToEveryone;
    host.stop();
    return trial;
}

} // namespace quillory::cli
