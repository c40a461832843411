// Memory of the TCP query channel under clients that send a query and never read the reply.
//
//   tcp_idle_clients PORT SERVER_PID [CLIENTS] [QUERY_BYTES] [SECONDS]
//
// Opens CLIENTS (default 1000) connections to 127.0.0.1:PORT at once, each sending one framed
// QRY^Q01 padded to QUERY_BYTES (default 60 KiB) and never reading. It waits until the server has
// closed every connection, or SECONDS (default 60) have passed, sampling the server's resident
// memory every 10 ms; then it closes its ends and samples again for two seconds. Prints the
// server's memory at the start, its peak, and at the end, in MB, and exits 1 when the peak lies
// 100 MB or more above the start or the end 20 MB or more above it.
// bench/run-tcp-memory-bench starts `quillory-cli serve` first.
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// VmRSS of the process, in kB; 0 once it is gone.
long residentKb(long pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

std::string paddedQuery(std::size_t frameBytes) {
    const std::string head = "MSH|^~\\&|LAB|ROR|QUILLORY|PRACTICE|20240101120000||QRY^Q01|"
                             "MSG00001|P|2.3.1\rQRD|20240101120000|R|I|Q0001|||1^RD|SMIJA000|DEM|";
    const std::size_t fixed = 1 + head.size() + 1 + 2; // start byte, CR, end of the marker
    std::string frame = "\x0B" + head;
    frame.append(frameBytes > fixed ? frameBytes - fixed : 0, 'P');
    return frame + "\r\x1C\r";
}

struct Client {
    int fd = -1;
    std::size_t sent = 0;
    bool closedByServer = false;
};

double mb(long kb) {
    return double(kb) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: tcp_idle_clients PORT SERVER_PID [CLIENTS] [QUERY_BYTES] [SECONDS]\n");
        return 2;
    }
    const auto port = static_cast<unsigned short>(std::atoi(argv[1]));
    const long pid = std::atol(argv[2]);
    const int clients = argc > 3 ? std::atoi(argv[3]) : 1000;
    const std::size_t queryBytes = argc > 4 ? std::size_t(std::atol(argv[4])) : 60 * 1024;
    const int seconds = argc > 5 ? std::atoi(argv[5]) : 60;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    const std::string frame = paddedQuery(queryBytes);
    const long startKb = residentKb(pid);
    long peakKb = startKb;
    const int epoll = ::epoll_create1(0);
    std::vector<Client> all(static_cast<std::size_t>(clients));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (std::size_t i = 0; i < all.size(); ++i) {
        Client& c = all[i];
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (c.fd < 0 ||
            (::connect(c.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
             errno != EINPROGRESS)) {
            std::perror("connect");
            return 1;
        }
        epoll_event event{};
        event.events = EPOLLOUT | EPOLLRDHUP;
        event.data.u64 = i;
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &event);
    }

    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    int closed = 0;
    std::vector<epoll_event> events(all.size());
    while (closed < clients && Clock::now() < deadline) {
        const int n = ::epoll_wait(epoll, events.data(), int(events.size()), 10);
        for (int e = 0; e < n; ++e) {
            Client& c = all[events[std::size_t(e)].data.u64];
            const std::uint32_t what = events[std::size_t(e)].events;
            if (what & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                if (!c.closedByServer)
                    ++closed;
                c.closedByServer = true;
                ::epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
                continue;
            }
            if ((what & EPOLLOUT) && c.sent < frame.size()) {
                const ssize_t sent =
                    ::send(c.fd, frame.data() + c.sent, frame.size() - c.sent, MSG_NOSIGNAL);
                if (sent > 0)
                    c.sent += std::size_t(sent);
                if (c.sent == frame.size()) { // from now on only the server's close matters
                    epoll_event event{};
                    event.events = EPOLLRDHUP;
                    event.data.u64 = events[std::size_t(e)].data.u64;
                    ::epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &event);
                }
            }
        }
        peakKb = std::max(peakKb, residentKb(pid));
    }
    const long servedKb = residentKb(pid);
    std::size_t fullySent = 0;
    for (Client& c : all) {
        fullySent += c.sent == frame.size();
        ::close(c.fd);
    }
    ::close(epoll);
    const auto settle = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < settle) {
        peakKb = std::max(peakKb, residentKb(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const long endKb = residentKb(pid);

    std::printf("clients %d, frame %zu bytes, sent in full %zu, closed by the server %d\n", clients,
                frame.size(), fullySent, closed);
    std::printf("server RSS: start %.1f MB, peak %.1f MB (+%.1f), when all were closed %.1f MB, "
                "end %.1f MB (+%.1f)\n",
                mb(startKb), mb(peakKb), mb(peakKb - startKb), mb(servedKb), mb(endKb),
                mb(endKb - startKb));
    const bool peakOk = peakKb - startKb < 100 * 1024;
    const bool endOk = endKb - startKb < 20 * 1024;
    std::printf("goal: peak under start + 100 MB: %s; end within 20 MB of start: %s\n",
                peakOk ? "yes" : "NO", endOk ? "yes" : "NO");
    return peakOk && endOk && closed == clients ? 0 : 1;
}
