#include "channels/SerialQueryHandler.h"

#include "platform/Process.h"
#include "settings/Options.h"

#include "channels/QueryExchange.h"

#include <filesystem>
#include <system_error>

namespace quillory {

namespace {

// Qt names the port's lock after the path it opens, so a second name for the same tty (a symlink
// such as /dev/serial/by-id/..., or one made by hand) would get a lock of its own and open the tty
// twice. The port is therefore opened, and locked, under the path the name leads to. A path that
// does not resolve is kept as it is, so that the open fails with the system's reason.
std::string realDevicePath(const std::string& device) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(device, error);
    return error ? device : real.string();
}

} // namespace

SerialQueryHandler::SerialQueryHandler(TransferLog& log, const LoggingSwitch& logging,
                                       std::string settingsPath, ChannelErrorSink onError,
                                       ThrottleTiming timing)
    : log_(log, logging, std::move(settingsPath)), onError_(std::move(onError)),
      timing_(std::move(timing)) {
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { receive(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { portFailed(error); });
    throttleTick_.setInterval(timing_.tick);
    QObject::connect(&throttleTick_, &QTimer::timeout, &port_, [this] {
        recordInvalidCounts(invalids_.due(timing_.now()));
        if (invalids_.idle())
            throttleTick_.stop();
    });
}

SerialQueryHandler::~SerialQueryHandler() {
    QObject::disconnect(&port_, nullptr, nullptr, nullptr);
    close();
}

bool SerialQueryHandler::open(std::string_view commPort) {
    close();
    errorText_.clear();
    device_ = platform::serialDevicePath(commPort);
    if (device_.empty()) {
        errorText_ = "no serial port is set (CommPort)";
        return false;
    }
    const std::string real = realDevicePath(device_);
    port_.setPortName(QString::fromStdString(real));
    configure();
    if (!port_.open(QIODevice::ReadWrite)) {
        errorText_ = device_ + (real != device_ ? " (" + real + ")" : "") + ": " +
                     port_.errorString().toStdString();
        port_.clearError();
        return false;
    }
    hangUp_ = {};
    // A pseudo-terminal has no modem lines, so these fail there; that is no reason to refuse.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    port_.clearError();
    return true;
}

void SerialQueryHandler::configure() {
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
}

void SerialQueryHandler::close() {
    if (port_.isOpen())
        port_.close();
    throttleTick_.stop();
    recordInvalidCounts(invalids_.rest());
}

void SerialQueryHandler::receive() {
    const QByteArray bytes = port_.readAll();
    if (!bytes.isEmpty())
        hangUp_.dataArrived();
    for (const SerialReceiveBuffer::Event& event :
         buffer_.append({bytes.constData(), std::size_t(bytes.size())})) {
        if (event.kind == SerialReceiveBuffer::Event::Kind::Frame)
            answer(event.text);
        else
            logInvalid(event.text);
    }
}

void SerialQueryHandler::answer(std::string_view frame) {
    const FrameAnswer answer = answerFrame(frame);
    if (!answer.isQuery || !port_.isOpen()) // closed by a hang-up noticed while writing
        return;
    // As on TCP, a reply goes out only once its record is in the log: a laboratory must not get
    // answers that the practice's log does not show.
    try {
        const std::string port = log_.setting(option::commPort);
        log_.answered(port, answer.reply, answer.logResult);
    } catch (const std::exception& e) {
        report(std::string("Serial query not answered, its record could not be written: ") +
               e.what());
        return;
    }
    port_.write(answer.reply.data(), qint64(answer.reply.size()));
}

void SerialQueryHandler::logInvalid(std::string_view text) {
    try {
        const std::string port = log_.setting(option::commPort);
        const bool now = invalids_.occurred(port, timing_.now());
        if (!throttleTick_.isActive())
            throttleTick_.start();
        if (now)
            log_.invalid(port, text);
    } catch (const std::exception& e) {
        report(std::string("Serial query: ") + e.what());
    }
}

void SerialQueryHandler::recordInvalidCounts(std::vector<RecordThrottle::Due> counts) {
    std::vector<LogRecord> records;
    for (const RecordThrottle::Due& due : counts)
        records.push_back(log_.invalidCountRecord(due.source, due.events));
    try {
        log_.append(records);
    } catch (const std::exception& e) {
        report(std::string("Serial query: a count of invalid requests could not be written: ") +
               e.what());
    }
}

void SerialQueryHandler::portFailed(QSerialPort::SerialPortError error) {
    // Other errors (a failed setting, a refused write) leave the line usable.
    if ((error != QSerialPort::ReadError && error != QSerialPort::ResourceError) || !port_.isOpen())
        return;
    if (hangUp_.readFailed(SerialHangUpWatch::Clock::now())) {
        report("Serial port " + device_ +
               " stopped working and was closed (the serial line was hung up)");
        port_.close();
        return;
    }
    port_.clearError();
    // After a resource error Qt stops watching the line. Reading resumes it; a hung-up line then
    // fails again at once, and bytes that arrived meanwhile are handled.
    receive();
}

void SerialQueryHandler::report(const std::string& message) {
    if (onError_)
        onError_(message);
}

} // namespace quillory
