#include "channels/TcpQueryListener.h"

#include <QTcpSocket>
#include <QTimer>
#include <QTimerEvent>

namespace quillory {

namespace {

// How long accepting rests after the system refused a connection (no descriptors left).
constexpr int kAcceptRetryMs = 100;

} // namespace

TcpQueryListener::TcpQueryListener(TransferLog& log, const LoggingSwitch& logging,
                                   std::string settingsPath, const TcpListenOptions& options,
                                   ChannelErrorSink onError, ThrottleTiming timing)
    : log_(log, logging, std::move(settingsPath)),
      batch_(log_,
             [this] {
                 // Queued behind the events of this pass, so the connections that complete in it
                 // share one append.
                 QMetaObject::invokeMethod(
                     this, [this] { batch_.flush(); }, Qt::QueuedConnection);
             }),
      onError_(std::move(onError)),
      allowFrom_(options.allowFrom), gate_{[this](const QHostAddress& address,
                                                  const std::string& peer) {
                                               return admits(address, peer);
                                           },
                                           [this](const QHostAddress& address) {
                                               return recordsInvalid(address);
                                           }},
      timing_(std::move(timing)) {
    // Many clients connecting at once must not find the queue full.
    setListenBacklogSize(1024);
    // QTcpServer stops accepting, and the system keeps further connections in the backlog, only
    // while its list of pending connections is full: pauseAccepting() would not stop the accept
    // loop that calls incomingConnection(). So every connection being served holds a place in
    // that list (a socket that is never used) until it ends.
    setMaxPendingConnections(options.maxConnections);
    connect(this, &QTcpServer::acceptError, this, [this] { acceptFailed(); });
}

TcpQueryListener::~TcpQueryListener() {
    // The connections use log_, which goes before QObject deletes the children. close() deletes
    // the places they hold.
    close();
    batch_.drop(); // those exchanges never got their replies, so they are not answered ones
    writeUnrecordedCounts();
    const QObjectList kids = children();
    for (QObject* child : kids) {
        if (auto* connection = dynamic_cast<TcpQueryConnection*>(child))
            delete connection;
    }
}

void TcpQueryListener::incomingConnection(qintptr descriptor) {
    acceptFailing_ = false;
    addPendingConnection(new QTcpSocket(this));
    auto* connection = new TcpQueryConnection(descriptor, gate_, log_, batch_, onError_, this);
    // Accepting resumes, if it had stopped, when the place is given back.
    connect(connection, &QObject::destroyed, this, [this] { delete nextPendingConnection(); });
}

void TcpQueryListener::acceptFailed() {
    // QTcpServer pauses accepting for good after such an error; resume once some connections
    // have had time to end.
    if (!acceptFailing_ && onError_)
        onError_("TCP query listener: " + errorString().toStdString());
    acceptFailing_ = true;
    QTimer::singleShot(kAcceptRetryMs, this, [this] {
        if (isListening())
            resumeAccepting();
    });
}

bool TcpQueryListener::admits(const QHostAddress& address, const std::string& peer) {
    if (allowFrom_.allows(address))
        return true;
    if (refusals_.occurred(address.toString().toStdString(), timing_.now()))
        record(log_.refusedRecord(peer, 1));
    watchThrottles();
    return false;
}

bool TcpQueryListener::recordsInvalid(const QHostAddress& address) {
    const bool now = invalids_.occurred(address.toString().toStdString(), timing_.now());
    watchThrottles();
    return now;
}

void TcpQueryListener::watchThrottles() {
    if (!throttleTimer_.isActive())
        throttleTimer_.start(int(timing_.tick.count()), this);
}

void TcpQueryListener::timerEvent(QTimerEvent* event) {
    if (event->timerId() != throttleTimer_.timerId())
        return QTcpServer::timerEvent(event);
    const auto now = timing_.now();
    for (const RecordThrottle::Due& due : refusals_.due(now))
        record(log_.refusedRecord(due.source, due.events));
    for (const RecordThrottle::Due& due : invalids_.due(now))
        record(log_.invalidCountRecord(due.source, due.events));
    if (refusals_.idle() && invalids_.idle())
        throttleTimer_.stop();
}

void TcpQueryListener::record(LogRecord record) {
    batch_.add(std::move(record), [this](const std::string* error) {
        if (error && onError_)
            onError_("TCP query listener: a record of refused connections or invalid requests "
                     "could not be written: " +
                     *error);
    });
}

void TcpQueryListener::writeUnrecordedCounts() {
    std::vector<LogRecord> records;
    for (const RecordThrottle::Due& due : refusals_.rest())
        records.push_back(log_.refusedRecord(due.source, due.events));
    for (const RecordThrottle::Due& due : invalids_.rest())
        records.push_back(log_.invalidCountRecord(due.source, due.events));
    try {
        log_.append(records);
    } catch (const std::exception& e) {
        if (onError_)
            onError_(std::string("TCP query listener: the counts of refused connections and "
                                 "invalid requests could not be written: ") +
                     e.what());
    }
}

} // namespace quillory
