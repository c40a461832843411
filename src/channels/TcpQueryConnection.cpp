#include "channels/TcpQueryConnection.h"

#include "channels/Hl7Text.h"
#include "channels/TcpListenOptions.h"
#include "platform/net/SocketDescriptor.h"

#include <QPointer>
#include <QTimerEvent>
#include <array>

namespace quillory {

namespace {

// What one read takes; the request text itself is bounded by TcpRequestText.
constexpr std::size_t kReadChunk = 16 * 1024;

using Result = platform::SocketTransfer::Result;

} // namespace

TcpQueryConnection::TcpQueryConnection(qintptr descriptor, const Gate& gate, QueryLog& log,
                                       QueryLogBatch& batch, const ChannelErrorSink& onError,
                                       QObject* parent)
    : QObject(parent), descriptor_(descriptor), gate_(gate), log_(log), batch_(batch),
      onError_(onError) {
    const std::optional<platform::SocketPeer> peer = platform::socketPeer(descriptor_);
    if (!peer || !platform::makeSocketNonBlocking(descriptor_)) {
        // A peer that is gone already has nothing to be answered; anything else is reported.
        if (peer && onError_)
            onError_("TCP query listener: an accepted connection could not be taken over");
        done_ = true;
        end();
        return;
    }
    // On a socket of both kinds an IPv4 peer shows as ::ffff:a.b.c.d; the log names it a.b.c.d.
    address_ = unmappedPeer(QHostAddress(reinterpret_cast<const sockaddr*>(peer->address)));
    peer_ = address_.toString().toStdString() + ":" + std::to_string(peer->port);
    if (!gate_.admit(address_, peer_)) {
        done_ = true;
        end(); // unanswered, before a byte is read
        return;
    }
    deadline_.start(kDeadlineMs, this);
    readable_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    connect(readable_.get(), &QSocketNotifier::activated, this, [this] { readPieces(); });
    // The query has often arrived with the connection.
    readPieces();
}

TcpQueryConnection::~TcpQueryConnection() {
    close();
}

void TcpQueryConnection::timerEvent(QTimerEvent* event) {
    if (event->timerId() != deadline_.timerId())
        return QObject::timerEvent(event);
    deadline_.stop();
    if (done_) // the reply could not be sent in time
        return end();
    finishInvalid();
}

void TcpQueryConnection::readPieces() {
    static thread_local std::array<char, kReadChunk> chunk;
    while (!done_) {
        const platform::SocketTransfer read =
            platform::readSocket(descriptor_, chunk.data(), chunk.size());
        if (read.result == Result::WouldBlock)
            return;
        if (read.result != Result::Done)
            return peerGone();
        switch (text_.append({chunk.data(), read.bytes})) {
        case TcpRequestText::State::Collecting:
            break;
        case TcpRequestText::State::EndMarkerSeen:
            return finishFrame();
        case TcpRequestText::State::TooLarge:
            return finishInvalid();
        }
    }
}

// Nothing more can arrive, so there is no point in waiting for the deadline.
void TcpQueryConnection::peerGone() {
    if (!done_)
        finishInvalid();
}

// The exchange is decided. What the peer sends on is no longer read, so a peer that keeps sending
// while its reply waits costs no more than the reply; the received text goes too.
void TcpQueryConnection::stopReading() {
    if (readable_)
        readable_->setEnabled(false);
    text_.release();
}

void TcpQueryConnection::finishFrame() {
    done_ = true;
    if (!hasCompleteFrame(text_.text())) // an end marker without a start byte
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
    if (!gate_.recordsInvalid(address_)) { // counted, for a record once the minute is over
        stopReading();
        return end();
    }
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
    unsent_ = reply;
    endAfterReply();
}

// Most replies go to the system at once; a peer that does not take the rest is cut off after a
// fresh deadline.
void TcpQueryConnection::endAfterReply() {
    writePending();
    if (unsent_.empty() || descriptor_ < 0)
        return;
    deadline_.start(kDeadlineMs, this);
    writable_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Write);
    connect(writable_.get(), &QSocketNotifier::activated, this, [this] { writePending(); });
}

void TcpQueryConnection::writePending() {
    while (!unsent_.empty()) {
        const platform::SocketTransfer written =
            platform::writeSocket(descriptor_, unsent_.data(), unsent_.size());
        if (written.result == Result::WouldBlock)
            return;
        if (written.result != Result::Done)
            return end();
        unsent_.erase(0, written.bytes);
    }
    end();
}

void TcpQueryConnection::end() {
    deadline_.stop();
    close();
    deleteLater();
}

// The notifiers go before the descriptor they watch.
void TcpQueryConnection::close() {
    readable_.reset();
    writable_.reset();
    if (descriptor_ >= 0)
        platform::closeSocketDescriptor(descriptor_);
    descriptor_ = -1;
}

} // namespace quillory
