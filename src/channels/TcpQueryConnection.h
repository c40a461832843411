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

    // Whether the peer (its address, and "host:port" for the log) is served at all.
    using Admit = std::function<bool(const QHostAddress& address, const std::string& peer)>;

    // A peer that admit refuses is cut off at once. Records go through batch, which writes those
    // of one pass of the event loop together.
    TcpQueryConnection(qintptr descriptor, const Admit& admit, QueryLog& log, QueryLogBatch& batch,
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
    std::string peer_;
    QueryLog& log_;
    QueryLogBatch& batch_;
    const ChannelErrorSink& onError_;
    bool done_ = false; // the exchange is decided; what follows is only closing
};

} // namespace quillory
