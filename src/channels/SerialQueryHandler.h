#pragma once

#include "channels/QueryLog.h"
#include "channels/RecordThrottle.h"
#include "channels/SerialHangUpWatch.h"
#include "channels/SerialReceiveBuffer.h"

#include <QSerialPort>
#include <QTimer>
#include <string>
#include <string_view>

namespace quillory {

// The serial query channel: 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control.
// It runs on the thread that opens it, which needs an event loop. The receive buffer lives as
// long as this object, across close and open. A hung-up line (see SerialHangUpWatch) closes the
// port and is reported. Invalid requests are recorded at most once a minute (RecordThrottle),
// with the count of the others; a count not yet recorded is written when the port closes.
class SerialQueryHandler {
public:
    SerialQueryHandler(TransferLog& log, const LoggingSwitch& logging, std::string settingsPath,
                       ChannelErrorSink onError = {}, ThrottleTiming timing = {});
    ~SerialQueryHandler();
    SerialQueryHandler(const SerialQueryHandler&) = delete;
    SerialQueryHandler& operator=(const SerialQueryHandler&) = delete;

    // Opens the port exclusively, under every name that leads to the same device; an open port is
    // closed first. False, with errorText(), when it cannot be opened.
    bool open(std::string_view commPort);
    void close();
    bool isOpen() const { return port_.isOpen(); }
    const std::string& errorText() const { return errorText_; }

private:
    void configure();
    void receive();
    void answer(std::string_view frame);
    void logInvalid(std::string_view text);
    void recordInvalidCounts(std::vector<RecordThrottle::Due> counts);
    void portFailed(QSerialPort::SerialPortError error);
    void report(const std::string& message);

    QSerialPort port_;
    std::string device_; // as the setting names it, for messages
    SerialReceiveBuffer buffer_;
    SerialHangUpWatch hangUp_;
    QueryLog log_;
    ChannelErrorSink onError_;
    RecordThrottle invalids_;
    ThrottleTiming timing_;
    QTimer throttleTick_;
    std::string errorText_;
};

} // namespace quillory
