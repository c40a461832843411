#include "channels/TcpQueryConnection.h"

#include "channels/Hl7Text.h"
#include "platform/net/SocketDescriptor.h"

#include <QHostAddress>
#include <QPointer>
#include <QTimerEvent>
#include <array>

namespace quillory {

namespace {

// Bounds what Qt buffers ahead of us; the request text itself is bounded by TcpRequestText.
constexpr qint64 kReadChunk = 16 * 1024;

} // namespace

TcpQueryConnection::TcpQueryConnection(qintptr descriptor, const Admit& admit, QueryLog& log,
                                       QueryLogBatch& batch, const ChannelErrorSink& onError,
                                       QObject* parent)
    : QObject(parent), socket_(this), log_(log), batch_(batch), onError_(onError) {
    if (!socket_.setSocketDescriptor(descriptor)) {
        platform::closeSocketDescriptor(descriptor); // not adopted, so nobody else closes it
        if (onError_)
            onError_("TCP query listener: an accepted connection could not be taken over: " +
                     socket_.errorString().toStdString());
        done_ = true;
        deleteLater();
        return;
    }
    peer_ =
        socket_.peerAddress().toString().toStdString() + ":" + std::to_string(socket_.peerPort());
    if (!admit(socket_.peerAddress(), peer_)) {
        done_ = true;
        end(); // unanswered, before a byte is read
        return;
    }
    socket_.setReadBufferSize(kReadChunk);
    deadline_.start(kDeadlineMs, this);
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { readPieces(); });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] { peerGone(); });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] { peerGone(); });
    // Bytes may have arrived before the signals were connected.
    if (socket_.bytesAvailable() > 0)
        readPieces();
}

TcpQueryConnection::~TcpQueryConnection() {
    // Closing the socket below emits signals that must not reach a half-destroyed object.
    disconnect(&socket_, nullptr, this, nullptr);
}

void TcpQueryConnection::timerEvent(QTimerEvent* event) {
    if (event->timerId() != deadline_.timerId())
        return QObject::timerEvent(event);
    deadline_.stop();
    if (done_) { // the reply could not be flushed in time
        socket_.abort();
        deleteLater();
        return;
    }
    finishInvalid();
}

void TcpQueryConnection::readPieces() {
    static thread_local std::array<char, kReadChunk> chunk;
    while (!done_ && socket_.bytesAvailable() > 0) {
        const qint64 n = socket_.read(chunk.data(), qint64(chunk.size()));
        if (n <= 0)
            break;
        switch (text_.append({chunk.data(), std::size_t(n)})) {
        case TcpRequestText::State::Collecting:
            break;
        case TcpRequestText::State::EndMarkerSeen:
            return finishFrame();
        case TcpRequestText::State::TooLarge:
            return finishInvalid();
        }
    }
}

void TcpQueryConnection::peerGone() {
    if (done_) {
        if (socket_.state() == QAbstractSocket::UnconnectedState)
            deleteLater();
        return;
    }
    readPieces();
    // Nothing more can arrive, so there is no point in waiting for the deadline.
    if (!done_)
        finishInvalid();
}

// The exchange is decided. What the peer sends on is dropped and no longer read, so a peer that
// keeps sending while its reply waits costs no more than the reply; the received text goes too.
void TcpQueryConnection::stopReading() {
    socket_.setReadBufferSize(1); // Qt stops reading once its buffer is full
    socket_.skip(socket_.bytesAvailable());
    text_.release();
}

void TcpQueryConnection::finishFrame() {
    done_ = true;
    if (!HasCompleteFrame(text_.text())) // an end marker without a start byte
        return finishInvalid();
    FrameAnswer answer = answerFrame(text_.text());
    stopReading();
    if (!answer.isQuery)
        return end();
    auto record = log_.answeredRecord(peer_, answer.reply, answer.logResult);
    if (!record) // logging is off
        return reply(answer.reply);
    logThenReply(std::move(*record), std::move(answer.reply));
}

void TcpQueryConnection::finishInvalid() {
    done_ = true;
    LogRecord record = log_.invalidRecord(peer_, text_.text());
    stopReading();
    logThenReply(std::move(record), {});
}

void TcpQueryConnection::logThenReply(LogRecord record, std::string answer) {
    deadline_.stop(); // the batch is written before the event loop takes another turn
    batch_.add(std::move(record),
               [self = QPointer(this), answer = std::move(answer)](const std::string* error) {
                   if (!self)
                       return;
                   if (error && self->onError_)
                       self->onError_("TCP query from " + self->peer_ + ": " + *error);
                   if (error || answer.empty())
                       return self->end();
                   self->reply(answer);
               });
}

void TcpQueryConnection::reply(const std::string& reply) {
    socket_.write(reply.data(), qint64(reply.size()));
    endAfterReply();
}

void TcpQueryConnection::end() {
    deadline_.stop();
    socket_.abort();
    deleteLater();
}

void TcpQueryConnection::endAfterReply() {
    // Qt closes once the reply has gone to the system; a peer that never takes it is cut off
    // after a fresh deadline.
    disconnect(&socket_, &QTcpSocket::readyRead, this, nullptr);
    deadline_.start(kDeadlineMs, this);
    socket_.flush(); // most replies go at once, and the socket closes without another round
    socket_.disconnectFromHost();
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

} // namespace quillory
