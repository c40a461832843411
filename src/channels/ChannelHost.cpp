/*
 * Carries out ChannelHost. The constructor opens both tables and builds the TCP and serial
 * channels up front. start() always stops everything first, then starts the one channel
 * TransferType names, leaving the reason for any failure in errorText_. The network-share cycle is
 * driven by a single-shot timer that is re-armed after each cycle while Network still runs.
 * Reports from other threads are posted back to this object's thread.
 */
#include "channels/ChannelHost.h"

#include "channels/DbfSentDataTable.h"
#include "channels/ResultFolder.h"
#include "channels/SerialQueryHandler.h"
#include "channels/TcpListenOptions.h"
#include "channels/TcpQueryChannel.h"
#include "core/Error.h"
#include "log/DbfTransferLog.h"
#include "settings/Options.h"

namespace quillory {

// The members are set up in their declaration order: log_ and sentData_ before cycle_, which is
// given references to both.
ChannelHost::ChannelHost(std::string settingsPath, QObject* parent)
    : QObject(parent), settingsPath_(std::move(settingsPath)),
      log_(DbfTransferLog::openForWriting(
          settingsPath_, [this](const std::string& m) { reportFromAnyThread(m); })),
      sentData_(std::make_unique<DbfSentDataTable>(DbfSentDataTable::pathBeside(settingsPath_))),
      logging_(readLogging(SettingsFile(settingsPath_))), cycle_(settingsPath_, *log_, *sentData_) {
    // Single-shot, so the next cycle is armed only once the current one has ended.
    cycleTimer_.setSingleShot(true);
    cycleTimer_.setInterval(firstCycleMs);
    connect(&cycleTimer_, &QTimer::timeout, this, &ChannelHost::onCycleTimer);
    const ChannelErrorSink report = [this](const std::string& m) { reportFromAnyThread(m); };
    tcp_ = std::make_unique<TcpQueryChannel>(*log_, logging_, settingsPath_, report);
    serial_ = std::make_unique<SerialQueryHandler>(*log_, logging_, settingsPath_, report);
}

ChannelHost::~ChannelHost() {
    stop();
}

// The TCP listener reports from its own thread; the sink expects this one.
void ChannelHost::reportFromAnyThread(const std::string& message) {
    // Queued even when called on this thread, so the sink always runs later from the event loop.
    // onFailure_ is read when the call runs, not when it is queued.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (onFailure_)
                onFailure_(message);
        },
        Qt::QueuedConnection);
}

ChannelHost::StartResult ChannelHost::start(TransferType transferType) {
    // Stopping first means at most one channel runs. The error fields are cleared, so a new
    // failure never shows an old reason.
    stop();
    errorText_.clear();
    errorSetting_.clear();
    StartResult result = StartResult::NoChannel;
    switch (transferType) {
    case TransferType::Network:
        result = startNetwork();
        break;
    case TransferType::Serial:
        result = startSerial();
        break;
    case TransferType::Tcp:
        result = startTcp();
        break;
    case TransferType::None:
        errorText_ = "TransferType names no channel";
        break;
    }
    if (result == StartResult::Started)
        running_ = transferType;
    return result;
}

ChannelHost::StartResult ChannelHost::startNetwork() {
    const std::string folder = readOption(SettingsFile(settingsPath_), option::networkResult);
    // settingProblem gives an empty text when the folder is usable.
    errorText_ = ResultFolder::settingProblem(folder);
    if (!errorText_.empty())
        return StartResult::NoResultFolder;
    // The interval is not reset here, so once a cycle has completed, a restart waits the regular
    // interval.
    cycleTimer_.start(); // at its current interval: 10 s until a cycle has run to its end
    return StartResult::Started;
}

ChannelHost::StartResult ChannelHost::startSerial() {
    const std::string port = readOption(SettingsFile(settingsPath_), option::commPort);
    if (port.empty()) {
        errorText_ = "CommPort is empty";
        return StartResult::PortUnavailable;
    }
    if (!serial_->open(port)) {
        errorText_ = serial_->errorText();
        return StartResult::PortUnavailable;
    }
    return StartResult::Started;
}

ChannelHost::StartResult ChannelHost::startTcp() {
    const SettingsFile settings(settingsPath_);
    TcpListenOptions options;
    try {
        options = readTcpListenOptions(settings);
    } catch (const TcpSettingError& e) {
        errorText_ = e.what();
        errorSetting_ = e.key();
        return StartResult::TcpBadSettings;
    } catch (const Error& e) {
        errorText_ = e.what();
        return StartResult::TcpBadSettings;
    }
    const TcpQueryChannel::StartResult result =
        tcp_->start(readOption(settings, option::tcpPort), options);
    // Copied whatever the result, so after a successful start it holds whatever text the channel
    // has.
    errorText_ = tcp_->errorText();
    switch (result) {
    case TcpQueryChannel::StartResult::Listening:
        return StartResult::Started;
    case TcpQueryChannel::StartResult::CannotListen:
        return StartResult::TcpCannotListen;
    case TcpQueryChannel::StartResult::NotListening:
        break;
    }
    return StartResult::TcpNotListening;
}

void ChannelHost::stop() {
    // Serial is closed, then the timer and TCP are stopped; running_ is reset last.
    if (serial_ && serial_->isOpen())
        serial_->close();
    cycleTimer_.stop();
    if (tcp_)
        tcp_->stop();
    running_ = TransferType::None;
}

bool ChannelHost::channelAlive() const {
    if (running_ == TransferType::Serial)
        return serial_->isOpen();
    if (running_ == TransferType::Tcp)
        return tcp_->isListening();
    // A Network channel counts as alive for as long as it is the running channel.
    return running_ != TransferType::None;
}

quint16 ChannelHost::tcpPort() const {
    // Gives 0 whenever the TCP channel is not listening.
    return tcp_->isListening() ? tcp_->port() : 0;
}

const TcpListenOptions& ChannelHost::tcpOptions() const {
    return tcp_->options();
}

void ChannelHost::onCycleTimer() {
    runCycleNow();
}

CycleSummary ChannelHost::runCycleNow() {
    // keepGoing_ is passed on even when it has never been set.
    const CycleSummary summary = cycle_.runCycle(keepGoing_);
    // A Setup command run from the cycle's event pump may have chosen another channel meanwhile;
    // cycles then end with this one rather than go on beside it.
    if (!summary.stopped && running_ == TransferType::Network) {
        // After any cycle that was not stopped, the timer moves from the first interval to the
        // regular one.
        cycleTimer_.setInterval(cycleIntervalMs);
        cycleTimer_.start();
    }
    if (onCycleFinished_)
        onCycleFinished_(summary);
    return summary;
}

} // namespace quillory
