#pragma once

#include "log/DbfTransferLog.h"
#include "ui/ErrorReport.h"

#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace quillory::test {

// Keeps the errors shown instead of showing them.
class CollectedErrors : public ErrorReport {
public:
    void showError(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// A few records as the channels write them: a demographics export, two answered queries (one of
// several segments) and a failed chart.
std::vector<DbfTransferLog::Entry> sampleRecords();

// Runs handle on the modal window that opens next (over any open now), once it is shown; handle
// must close it. Fails the test when none opens within two seconds.
void whenModalOpens(std::function<void(QWidget*)> handle);

} // namespace quillory::test
