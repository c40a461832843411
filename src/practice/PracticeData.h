#pragma once

#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "platform/time/SystemClock.h"
#include "practice/ControlIdSequence.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// Asked before each chart or row of long work; false stops it (Exit, SIGINT).
using KeepGoing = std::function<bool()>;

// The practice data object: opens the practice named by the settings file's DataPath when it is
// created and keeps its connection and tables for its lifetime. A failure to open is kept
// (openFailure()); every operation then fails as the practice being unreadable. Message control
// IDs come from controlIds; by default from the sequence that every builder of the program shares
// with the other programs on the same tables (ControlIdSequence::besideSettings).
class PracticeData {
public:
    explicit PracticeData(const std::string& settingsPath,
                          const Clock& clock = platform::systemClock());
    PracticeData(const std::string& settingsPath, const Clock& clock,
                 ControlIdSequence& controlIds);
    ~PracticeData();
    PracticeData(const PracticeData&) = delete;
    PracticeData& operator=(const PracticeData&) = delete;

    // What building one chart's message gave.
    struct Built {
        enum class Outcome {
            Message,    // text is the ADT^A28 message
            NotFound,   // no patient has exactly that chart number
            DataFault,  // the patient's own data cannot be read into a message
            Unreadable, // the practice could not be read at that moment: no fault of the patient
        };
        Outcome outcome;
        std::string text; // the message, or why there is none
        bool ok() const { return outcome == Outcome::Message; }
    };
    // The message of the patient whose chart number is byte for byte chart (a chart that
    // matches only when letter case is ignored is another patient). Never throws.
    Built buildMessage(std::string_view chart);

    // What collecting the charts to send gave.
    struct Collected {
        enum class Outcome {
            Charts,  // charts holds them all
            Stopped, // keepGoing said no; text says so to a user
            Failed,  // the practice could not be read; text says why
        };
        Outcome outcome;
        std::vector<std::string> charts;
        std::string text;
        bool ok() const { return outcome == Outcome::Charts; }
    };
    // The chart numbers changed since lastPullDate (every patient when it is zero). Never throws.
    Collected collectCharts(const LocalDateTime& lastPullDate, const KeepGoing& keepGoing = {});

    // Why the practice could not be opened when the object was made; empty when it was.
    const std::string& openFailure() const;

    // How long a look at the open practice's patient table stands for it: a practice that goes
    // away is noticed this soon, without a stat for every message. Set before the work starts.
    static constexpr std::chrono::milliseconds defaultPracticeLookEvery{50};
    void setPracticeLookEvery(std::chrono::steady_clock::duration every);

private:
    struct Impl;
    struct ReaderState;

public:
    // Another reader of this object's open practice, for another thread: it shares the tables,
    // their read caches and indexes, and has records of its own, so that its buildMessage() may
    // run while the object's runs on another thread. The object must outlive it.
    class Reader {
    public:
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        // As PracticeData::buildMessage().
        Built buildMessage(std::string_view chart);

    private:
        friend class PracticeData;
        explicit Reader(const Impl& impl);
        const Impl& impl_;
        std::unique_ptr<ReaderState> state_;
    };
    std::unique_ptr<Reader> reader();

private:
    std::unique_ptr<Impl> d;
};

} // namespace quillory
