#pragma once

#include "platform/dbase/DbfTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace quillory::dbase {

// The transfer log "log.dbf" (dBASE IV, .dbt memo): TRANSTYPE C(10), RECPORT C(100),
// REPPORT C(100), REQUEST memo, RESULT C(254), then LOGTIME C(19), the local time of the append
// as "yyyy-mm-dd hh:nn:ss".
std::vector<Field> logTableFields();
// The transfer log as older installations provide it: the same without LOGTIME. It is read and
// written as it is.
std::vector<Field> logTableFieldsWithoutTime();
// The transfer log's columns before LOGTIME, in table order.
inline constexpr const char* kLogFields[] = {"TRANSTYPE", "RECPORT", "REPPORT", "REQUEST",
                                             "RESULT"};
inline constexpr const char* kLogTimeField = "LOGTIME";
// The sent-data table "ZAVPatData.dbf" (Visual FoxPro, .fpt memo): CHARTNUM C(20), DATA memo.
std::vector<Field> sentDataTableFields();
inline constexpr const char* kChartNumberField = "CHARTNUM";
inline constexpr const char* kSentDataField = "DATA";

class Table;

// Empties a table for good: closes it, removes every record with exclusive access, packs it and
// opens it shared again, also when emptying failed (another program holds it), then rethrows.
void emptyForGood(std::unique_ptr<Table>& table);

// Create the empty tables; see createTable().
void createLogTable(const std::string& path);
void createSentDataTable(const std::string& path);

} // namespace quillory::dbase
