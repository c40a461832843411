// Builds the message of every patient of a practice on one practice data object and reports
// messages per second, against the goal of 200,000, and peak memory. The rate per second of CPU
// time is given as well: on a shared machine it varies far less than the rate per second of
// wall time. Then builds them all again on a fresh object on two threads, as a first run does,
// and gives both wall times.
//
//   message_throughput SETTINGS_FILE
//
// bench/run-message-bench creates the demo practice and the settings file first.
#include "channels/OrderedBuilds.h"
#include "platform/time/LocalTimeZone.h"
#include "practice/PracticeData.h"
#include "settings/SettingsFile.h"

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr double goalMessagesPerSecond = 200'000;

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE\n", argv[0]);
        return 2;
    }
    quillory::platform::pinLocalTimeZone();
    const quillory::SettingsReadBatch settingsBatch; // as a cycle reads them
    auto start = std::chrono::steady_clock::now();
    quillory::PracticeData practice(argv[1]);
    if (!practice.openFailure().empty())
        std::fprintf(stderr, "error: %s\n", practice.openFailure().c_str());
    const auto collected = practice.collectCharts(quillory::LocalDateTime::zero());
    if (!collected.ok()) {
        std::fprintf(stderr, "chart selection failed: %s\n", collected.text.c_str());
        return 1;
    }
    const std::vector<std::string>& charts = collected.charts;
    const double selectSeconds = secondsSince(start);

    start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    std::size_t bytes = 0, failed = 0;
    for (const std::string& chart : charts) {
        const auto built = practice.buildMessage(chart);
        if (built.ok())
            bytes += built.text.size();
        else
            ++failed;
    }
    const double buildSeconds = secondsSince(start);
    const double buildCpuSeconds = cpuSeconds() - cpuStart;
    const double rate = charts.size() / buildSeconds;
    const double cpuRate = charts.size() / buildCpuSeconds;
    std::printf("charts %zu, failed %zu, message bytes %zu\n", charts.size(), failed, bytes);
    std::printf("open + chart selection: %.3f s\n", selectSeconds);
    std::printf("build: %.3f s, %.0f messages/s, goal ratio %.2f\n", buildSeconds, rate,
                rate / goalMessagesPerSecond);
    std::printf("build CPU time: %.3f s, %.0f messages/s, goal ratio %.2f\n", buildCpuSeconds,
                cpuRate, cpuRate / goalMessagesPerSecond);

    // The first run's way, two threads, on a fresh object that the chart selection has read
    // first, as above.
    std::size_t twoThreadFailed = 0;
    double twoThreadSeconds = 0, twoThreadCpuSeconds = 0;
    {
        quillory::PracticeData fresh(argv[1]);
        fresh.collectCharts(quillory::LocalDateTime::zero());
        start = std::chrono::steady_clock::now();
        const double cpuBefore = cpuSeconds();
        quillory::OrderedBuilds builds(fresh, charts);
        for (std::size_t i = 0; i < charts.size(); ++i)
            twoThreadFailed += builds.next().ok() ? 0 : 1;
        twoThreadSeconds = secondsSince(start);
        twoThreadCpuSeconds = cpuSeconds() - cpuBefore;
    }
    const double twoThreadRate = charts.size() / twoThreadSeconds;
    std::printf("build on two threads (first run): %.3f s, %.0f messages/s, goal ratio %.2f, "
                "failed %zu\n",
                twoThreadSeconds, twoThreadRate, twoThreadRate / goalMessagesPerSecond,
                twoThreadFailed);
    std::printf("wall time: one thread %.3f s, two threads %.3f s (%.2fx); CPU time of both "
                "threads %.3f s\n",
                buildSeconds, twoThreadSeconds, buildSeconds / twoThreadSeconds,
                twoThreadCpuSeconds);
    std::printf("peak memory: %.1f MB\n", peakKilobytes() / 1024.0);
    return failed == charts.size() ? 1 : 0;
}
