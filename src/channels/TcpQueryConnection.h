#pragma once

#include "channels/QueryLog.h"
#include "channels/QueryLogBatch.h"
#include "channels/TcpRequestText.h"

#include <QBasicTimer>
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace quillory {

// One accepted connection, one exchange, served on its bare non-blocking descriptor: a socket
// object with its signals and buffers costs more than the whole exchange. It deletes itself when
// the connection has ended.
class TcpQueryConnection : public QObject {
public:
    // A silent or slow peer gets this long from accept to a complete frame.
    static constexpr int kDeadlineMs = 5000;

    // What the listener decides of a peer (its address, IPv4 peers in IPv4 form, and "host:port"
    // for the log): whether it is served at all, and whether its invalid request gets a record of
    // its own.
    struct Gate {
        std::function<bool(const QHostAddress& address, const std::string& peer)> admit;
        std::function<bool(const QHostAddress& address)> recordsInvalid;
    };

    // A peer that the gate does not admit is cut off at once. Records go through batch, which
    // writes those of one pass of the event loop together.
    TcpQueryConnection(qintptr descriptor, const Gate& gate, QueryLog& log, QueryLogBatch& batch,
                       const ChannelErrorSink& onError, QObject* parent);
    ~TcpQueryConnection() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void readPieces();
    void writePending();
    void peerGone();
    void stopReading();
    void finishFrame();
    void finishInvalid();
    // Sends the reply (none when empty) once record is written; a record that cannot be written
    // is reported and nothing is sent.
    void logThenReply(LogRecord record, std::string reply);
    void reply(const std::string& reply);
    void end();
    void endAfterReply();
    void close();

    qintptr descriptor_;
    std::unique_ptr<QSocketNotifier> readable_, writable_;
    std::string unsent_; // the part of the reply the system has not taken yet
    QBasicTimer deadline_;
    TcpRequestText text_;
    QHostAddress address_;
    std::string peer_;
    const Gate& gate_;
    QueryLog& log_;
    QueryLogBatch& batch_;
    const ChannelErrorSink& onError_;
    bool done_ = false; // the exchange is decided; what follows is only closing
};

} // namespace quillory
