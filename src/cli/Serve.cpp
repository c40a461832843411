#include "cli/Serve.h"

#include "channels/ChannelHost.h"
#include "channels/SerialQueryHandler.h"
#include "channels/TcpListenOptions.h"
#include "channels/WaitingResultFiles.h"
#include "cli/CommandLine.h"
#include "cli/CycleReport.h"
#include "platform/Process.h"
#include "platform/time/SystemClock.h"
#include "settings/Options.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <sstream>

namespace quillory::cli {

namespace {

constexpr int kPollMs = 100;

// One journal line: the local time, then the text.
class Journal {
public:
    explicit Journal(std::ostream& err) : err_(err) {}
    void line(const std::string& text) {
        err_ << platform::SystemClock().now().toSqlText() << " quillory-cli serve: " << text
             << std::endl;
    }

private:
    std::ostream& err_;
};

std::string describeStart(const ChannelHost& host) {
    const SettingsFile settings(host.settingsPath());
    if (host.runningChannel() == TransferType::Tcp) {
        const TcpListenOptions& tcp = host.tcpOptions();
        std::string line = "TCP listening on " + tcp.where(host.tcpPort());
        if (!tcp.allowFrom.allowsEveryone())
            line += ", for " + tcp.allowFrom.text() + " only";
        return line;
    }
    if (host.runningChannel() == TransferType::Serial)
        return "Serial " + platform::serialDevicePath(readOption(settings, option::commPort)) +
               " 9600 8N1";
    return "Network: first cycle in " + std::to_string(ChannelHost::firstCycleMs / 1000) +
           " s, then " + std::to_string(ChannelHost::cycleIntervalMs / 1000) +
           " s after each, into " + readOption(settings, option::networkResult);
}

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
    if (keepGoing() && host.channelAlive())
        loop.exec();
}

} // namespace

int serve(const std::string& settingsPath, std::ostream& err,
          const std::function<bool()>& keepGoing, const std::function<std::string()>& whyStopped) {
    const std::string type = readOption(SettingsFile(settingsPath), option::transferType);
    ChannelHost host(settingsPath);
    Journal journal(err);
    host.setKeepGoing(keepGoing);
    host.onChannelFailure([&journal](const std::string& message) { journal.line(message); });
    StaleFilesNotifier stale;
    host.onCycleFinished([&journal, &stale, &settingsPath](const CycleSummary& summary) {
        std::ostringstream out, failures;
        reportCycle(summary, out, failures, "");
        std::istringstream lines(out.str() + failures.str());
        for (std::string line; std::getline(lines, line);)
            journal.line(line);
        try {
            if (const auto waiting = waitingResultFilesOf(settingsPath))
                if (const auto notice = stale.check(*waiting))
                    journal.line(*notice);
        } catch (const std::exception& e) {
            journal.line(std::string("cannot look at the result folder: ") + e.what());
        }
    });
    const ChannelHost::StartResult started = host.start(parseTransferType(type));
    if (started != ChannelHost::StartResult::Started) {
        err << "quillory-cli serve: "
            << describeFailure(started, type, settingsPath, host.errorText()) << "\n";
        return Failure;
    }
    journal.line(describeStart(host));
    runUntilStopped(keepGoing, host);
    const bool lost = !host.channelAlive();
    host.stop();
    QCoreApplication::sendPostedEvents(&host, QEvent::MetaCall); // the last reports
    if (lost)
        journal.line("the channel was lost; stopping");
    else if (const std::string why = whyStopped ? whyStopped() : std::string(); !why.empty())
        journal.line("stopping on " + why);
    else
        journal.line("stopping");
    return lost ? Failure : Success;
}

} // namespace quillory::cli
