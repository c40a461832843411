/*
 * Moves each .HL7 file out of the result folder and splits its content into messages. Each message
 * is filed under the chart from its PID segment, and a problem line is recorded for any file or
 * message that breaks the rules. Queries then look messages up by chart.
 */
#include "support/LabInbox.h"

#include "channels/ResultFileName.h"
#include "platform/FileSystem.h"
#include "platform/files/WholeFile.h"

namespace quillory::test {

namespace {

std::vector<std::string> listHl7Files(const std::string& folder) {
    std::vector<std::string> names;
    for (std::string& name : platform::folderEntries(folder))
        if (name.size() > 4 && name.ends_with(".HL7"))
            names.push_back(std::move(name));
    return names;
}

// Each message starts with "MSH|" at the start of the file or after a segment's carriage return.
std::vector<std::string> splitMessages(const std::string& content) {
    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t next = content.find("\rMSH|", start);
        // Adding one leaves the carriage return with the earlier message. For "MSH|a\rMSH|b\r" the
        // find gives 5, so next is 6, producing "MSH|a\r" and "MSH|b\r".
        next = next == std::string::npos ? content.size() : next + 1;
        messages.push_back(content.substr(start, next - start));
        start = next;
    }
    return messages;
}

} // namespace

std::string chartOfMessage(const std::string& message) {
    const std::size_t pid = message.find("\rPID|1||");
    if (pid == std::string::npos)
        return {};
    // 8 is the length of "\rPID|1||", so from is PID-3's first character; without a '^' the rest
    // of the message is taken.
    const std::size_t from = pid + 8;
    return message.substr(from, message.find('^', from) - from);
}

int LabInbox::pickUp() {
    const std::vector<std::string> names = listHl7Files(folder_);
    for (const std::string& name : names) {
        const std::string path = folder_ + "/" + name;
        take(name, platform::readWholeFile(path).bytes);
        // Removed only after its content is taken, so a second pickUp() never counts the file
        // again.
        platform::removeFile(path);
    }
    return static_cast<int>(names.size());
}

void LabInbox::take(const std::string& name, const std::string& content) {
    // Such a file adds one problem and files nothing.
    if (content.empty() || !content.starts_with("MSH|") || content.back() != '\r') {
        problems_.push_back(name + " is empty or not whole messages (" +
                            std::to_string(content.size()) + " bytes)");
        return;
    }
    const std::vector<std::string> messages = splitMessages(content);
    // Only the first-run file may hold several messages; every other file must hold one of the
    // chart its name gives.
    if (name != firstRunFileName && messages.size() != 1)
        problems_.push_back(name + " holds " + std::to_string(messages.size()) + " messages");
    for (const std::string& message : messages) {
        const std::string chart = chartOfMessage(message);
        if (chart.empty())
            problems_.push_back(name + " holds a message without a PID segment");
        else if (name != firstRunFileName && resultFileName(chart) != name)
            problems_.push_back(name + " holds a message of chart " + chart);
        // Filed even after a problem was recorded, under the empty chart when there is no PID.
        received_[chart].push_back(message);
    }
}

bool LabInbox::hasReceived(const std::string& chart, const std::string& message) const {
    const auto found = received_.find(chart);
    if (found == received_.end())
        return false;
    for (const std::string& m : found->second)
        if (sameMessageAfterHeader(m, message))
            return true;
    return false;
}

std::set<std::string> LabInbox::charts() const {
    std::set<std::string> charts;
    for (const auto& [chart, messages] : received_)
        charts.insert(chart);
    return charts;
}

const std::vector<std::string>& LabInbox::messagesOf(const std::string& chart) const {
    // A static empty vector lets an unknown chart still get a reference.
    static const std::vector<std::string> none;
    const auto found = received_.find(chart);
    return found == received_.end() ? none : found->second;
}

} // namespace quillory::test
