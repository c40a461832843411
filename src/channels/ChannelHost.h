#pragma once

#include "channels/NetworkShareCycle.h"
#include "channels/QueryLog.h"
#include "log/TransferLog.h"
#include "settings/Options.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace quillory {

class DbfSentDataTable;
class DbfTransferLog;
class SerialQueryHandler;
class TcpQueryChannel;
struct TcpListenOptions;

// Runs the one channel that TransferType names, for the tray program and `quillory-cli serve`
// alike. It owns the transfer log, the sent-data table, the logging switch, the network-share
// cycle with its timer, the TCP channel and the serial handler. Lives on the thread that made it,
// which needs an event loop; the cycle runs on that thread from the timer.
class ChannelHost : public QObject {
public:
    // Opens log.dbf and ZAVPatData.dbf beside the settings file; throws quillory::Error when
    // either is missing or damaged, or when LogMonths is not a number of months.
    explicit ChannelHost(std::string settingsPath, QObject* parent = nullptr);
    ~ChannelHost() override;

    enum class StartResult {
        Started,
        NoChannel,       // TransferType names none of the three channels
        PortUnavailable, // Serial: CommPort empty or the port cannot be opened
        TcpCannotListen, // TCP: TCPPort names no port, or the listener could not be made
        TcpNotListening, // TCP: the system refused the port (in use, no rights)
        TcpBadSettings,  // TCP: TCPBind, TCPAllowFrom or TCPMaxConnections cannot be parsed
        NoResultFolder,  // Network: NetworkResult empty or not an existing folder
    };
    // Stops what runs, then starts the channel named; its settings are read now. On failure
    // errorText() says why and nothing runs.
    StartResult start(TransferType transferType);
    // Stops every channel. A cycle in progress finishes its chart, and the timer stays off.
    void stop();
    const std::string& errorText() const { return errorText_; }
    // The key of the setting at fault after TcpBadSettings; empty otherwise.
    const std::string& errorSetting() const { return errorSetting_; }
    // The channel started last, or None when none runs.
    TransferType runningChannel() const { return running_; }
    // False once a started channel was lost (a serial line that hung up).
    bool channelAlive() const;
    // Whether a network-share cycle is due, and in how many milliseconds from its arming.
    bool cycleScheduled() const { return cycleTimer_.isActive(); }
    int cycleInterval() const { return cycleTimer_.interval(); }
    // The port the TCP channel listens on, while it does.
    quint16 tcpPort() const;
    // How the TCP channel listens, as its last start read them.
    const TcpListenOptions& tcpOptions() const;

    // Asked before each chart and each selected row of a cycle: the tray pumps its events here
    // and says whether the program is ending.
    void setKeepGoing(KeepGoing keepGoing) { keepGoing_ = std::move(keepGoing); }
    // Runs one cycle now, outside the timer (the timer is re-armed after it as usual).
    CycleSummary runCycleNow();
    // NetworkShareCycle::resend() on this host's tables; skipped while a cycle runs, this host's
    // own included.
    CycleSummary resend(const std::vector<std::string>& charts) { return cycle_.resend(charts); }

    DbfTransferLog& log() { return *log_; }
    DbfSentDataTable& sentData() { return *sentData_; }
    LoggingSwitch& logging() { return logging_; }
    const std::string& settingsPath() const { return settingsPath_; }

    static constexpr int firstCycleMs = NetworkShareCycle::firstIntervalMs;
    static constexpr int cycleIntervalMs = NetworkShareCycle::intervalMs;

    // Told, on this object's thread, of each failure the peer never sees: a log append, a lost
    // port, a listener error.
    void onChannelFailure(ChannelErrorSink sink) { onFailure_ = std::move(sink); }
    // Told after every cycle, successful or not.
    void onCycleFinished(std::function<void(const CycleSummary&)> done) {
        onCycleFinished_ = std::move(done);
    }

private:
    StartResult startNetwork();
    StartResult startSerial();
    StartResult startTcp();
    void onCycleTimer();
    void reportFromAnyThread(const std::string& message);

    std::string settingsPath_;
    std::unique_ptr<DbfTransferLog> log_;
    std::unique_ptr<DbfSentDataTable> sentData_;
    LoggingSwitch logging_;
    NetworkShareCycle cycle_;
    QTimer cycleTimer_;
    std::unique_ptr<TcpQueryChannel> tcp_;
    std::unique_ptr<SerialQueryHandler> serial_;
    KeepGoing keepGoing_;
    ChannelErrorSink onFailure_;
    std::function<void(const CycleSummary&)> onCycleFinished_;
    TransferType running_ = TransferType::None;
    std::string errorText_;
    std::string errorSetting_;
};

} // namespace quillory
