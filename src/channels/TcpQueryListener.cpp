#include "channels/TcpQueryListener.h"

#include <QTcpSocket>
#include <QTimer>
#include <QTimerEvent>

namespace quillory {

namespace {

// How long accepting rests after the system refused a connection (no descriptors left).
constexpr int kAcceptRetryMs = 100;
// How often the refusals counted meanwhile are looked at, while there are any.
constexpr int kRefusalTickMs = 5000;

} // namespace

TcpQueryListener::TcpQueryListener(TransferLog& log, const LoggingSwitch& logging,
                                   std::string settingsPath, const TcpListenOptions& options,
                                   ChannelErrorSink onError)
    : log_(log, logging, std::move(settingsPath)),
      batch_(log_,
             [this] {
                 // Queued behind the events of this pass, so the connections that complete in it
                 // share one append.
                 QMetaObject::invokeMethod(
                     this, [this] { batch_.flush(); }, Qt::QueuedConnection);
             }),
      onError_(std::move(onError)), allowFrom_(options.allowFrom),
      admit_([this](const QHostAddress& address, const std::string& peer) {
          return admits(address, peer);
      }) {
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
    const QObjectList kids = children();
    for (QObject* child : kids) {
        if (auto* connection = dynamic_cast<TcpQueryConnection*>(child))
            delete connection;
    }
}

void TcpQueryListener::incomingConnection(qintptr descriptor) {
    acceptFailing_ = false;
    addPendingConnection(new QTcpSocket(this));
    auto* connection = new TcpQueryConnection(descriptor, admit_, log_, batch_, onError_, this);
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
    if (refusals_.refused(address.toString().toStdString(), RefusalThrottle::Clock::now()))
        recordRefusals(peer, 1);
    if (!refusalTimer_.isActive())
        refusalTimer_.start(kRefusalTickMs, this);
    return false;
}

void TcpQueryListener::timerEvent(QTimerEvent* event) {
    if (event->timerId() != refusalTimer_.timerId())
        return QTcpServer::timerEvent(event);
    for (const RefusalThrottle::Due& due : refusals_.due(RefusalThrottle::Clock::now()))
        recordRefusals(due.address, due.connections);
    if (refusals_.idle())
        refusalTimer_.stop();
}

void TcpQueryListener::recordRefusals(const std::string& port, std::size_t connections) {
    batch_.add(log_.refusedRecord(port, connections), [this](const std::string* error) {
        if (error && onError_)
            onError_("TCP query listener: a refused connection could not be logged: " + *error);
    });
}

} // namespace quillory
