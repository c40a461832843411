#pragma once

#include "log/DbfTransferLog.h"

#include <string>
#include <vector>

namespace quillory::test {

// Creates an empty log.dbf at path; withLogTime adds the LOGTIME C(19) field that newer
// installations have after the five others.
void createTestLog(const std::string& path, bool withLogTime = false);
// Appends records through a table object of its own, LOGTIME included when the log has it.
void appendTestRecords(const std::string& path, const std::vector<DbfTransferLog::Entry>& entries);

// An HL7 query of the given number of segments, each ended by a carriage return.
std::string hl7Request(int segments, const std::string& tag = "Q");

} // namespace quillory::test
