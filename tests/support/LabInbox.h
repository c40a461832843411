#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillory::test {

// Stands in for the laboratory's software: takes the .HL7 files out of the result folder and
// checks that each holds whole messages, back to back. A per-chart file must hold one message of
// the chart its name gives.
class LabInbox {
public:
    explicit LabInbox(std::string folder) : folder_(std::move(folder)) {}

    // Picks up every .HL7 file; returns how many there were.
    int pickUp();

    // Whether a message of chart that equals message after its header has arrived.
    bool hasReceived(const std::string& chart, const std::string& message) const;
    std::set<std::string> charts() const;
    const std::vector<std::string>& messagesOf(const std::string& chart) const;
    // What was wrong with the files picked up; empty when nothing was.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void take(const std::string& name, const std::string& content);

    std::string folder_;
    std::map<std::string, std::vector<std::string>> received_;
    std::vector<std::string> problems_;
};

// The chart number of a message (PID-3's first component); empty when it has no PID.
std::string chartOfMessage(const std::string& message);

} // namespace quillory::test
