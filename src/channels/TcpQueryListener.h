#pragma once

#include "channels/QueryLog.h"
#include "channels/QueryLogBatch.h"
#include "channels/RecordThrottle.h"
#include "channels/TcpListenOptions.h"
#include "channels/TcpQueryConnection.h"

#include <QBasicTimer>
#include <QTcpServer>

namespace quillory {

// The TCP server of the query channel. It lives on a thread of its own and serves every
// connection from that thread's event loop, one TcpQueryConnection each: those of the peers that
// options.allowFrom names, at most options.maxConnections at once. Refused connections and invalid
// requests are recorded at most once a minute per address (RecordThrottle), with the count of
// the others; counts not yet recorded are written when the listener goes.
class TcpQueryListener : public QTcpServer {
public:
    TcpQueryListener(TransferLog& log, const LoggingSwitch& logging, std::string settingsPath,
                     const TcpListenOptions& options, ChannelErrorSink onError,
                     ThrottleTiming timing = {});
    ~TcpQueryListener() override;

protected:
    void incomingConnection(qintptr descriptor) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void acceptFailed();
    bool admits(const QHostAddress& address, const std::string& peer);
    bool recordsInvalid(const QHostAddress& address);
    void watchThrottles();
    void record(LogRecord record);
    void writeUnrecordedCounts();

    QueryLog log_;
    QueryLogBatch batch_;
    ChannelErrorSink onError_;
    TcpAllowList allowFrom_;
    TcpQueryConnection::Gate gate_;
    RecordThrottle refusals_, invalids_;
    ThrottleTiming timing_;
    QBasicTimer throttleTimer_;
    bool acceptFailing_ = false;
};

} // namespace quillory
