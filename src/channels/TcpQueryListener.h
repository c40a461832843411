#pragma once

#include "channels/QueryLog.h"
#include "channels/QueryLogBatch.h"
#include "channels/RefusalThrottle.h"
#include "channels/TcpListenOptions.h"
#include "channels/TcpQueryConnection.h"

#include <QBasicTimer>
#include <QTcpServer>

namespace quillory {

// The TCP server of the query channel. It lives on a thread of its own and serves every
// connection from that thread's event loop, one TcpQueryConnection each: those of the peers that
// options.allowFrom names, at most options.maxConnections at once.
class TcpQueryListener : public QTcpServer {
public:
    TcpQueryListener(TransferLog& log, const LoggingSwitch& logging, std::string settingsPath,
                     const TcpListenOptions& options, ChannelErrorSink onError);
    ~TcpQueryListener() override;

protected:
    void incomingConnection(qintptr descriptor) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void acceptFailed();
    bool admits(const QHostAddress& address, const std::string& peer);
    void recordRefusals(const std::string& port, std::size_t connections);

    QueryLog log_;
    QueryLogBatch batch_;
    ChannelErrorSink onError_;
    TcpAllowList allowFrom_;
    TcpQueryConnection::Admit admit_;
    RefusalThrottle refusals_;
    QBasicTimer refusalTimer_;
    bool acceptFailing_ = false;
};

} // namespace quillory
