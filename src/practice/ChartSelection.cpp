/*
 * Collects chart numbers from the practice tables into a list: every patient of type Patient on a
 * first pull, otherwise those with a case changed since the last pull and, after them, patients
 * changed since then with no such case. Each query runs on the one shared query object, closed
 * before and after it. The keepGoing callback, when set, can stop the work between rows.
 */
#include "practice/ChartSelection.h"

#include "practice/MedisoftSchema.h"
#include "practice/PracticeTexts.h"

namespace quillory {

namespace {

std::string quoted(const char* fieldName) {
    return std::string("\"") + fieldName + "\"";
}

const std::string chart = quoted(schema::field::chartNumber);
const std::string modified = quoted(schema::field::dateModified);
const std::string patientIsPatient = quoted(schema::field::patientType) + " = 'Patient'";

} // namespace

ChartSelection::ChartSelection(ads::Query& query, const std::function<bool()>& keepGoing)
    : query_(query), keepGoing_(keepGoing) {}

std::string ChartSelection::allPatientsSql() {
    return "SELECT " + chart + " FROM MWPAT WHERE " + patientIsPatient + " ORDER BY " + chart;
}

std::string ChartSelection::changedCasesSql(const LocalDateTime& since) {
    return "SELECT DISTINCT " + chart + " FROM mwcas WHERE (" + modified + " >= '" +
           since.toSqlText() + "') ORDER BY " + chart;
}

// The NOT IN leaves out charts the changed-cases query already gives, so no chart appears in both
// lists.
std::string ChartSelection::changedPatientsSql(const LocalDateTime& since) {
    const std::string d = since.toSqlText();
    return "SELECT " + chart + " FROM mwpat WHERE " + patientIsPatient + " AND " + modified +
           " >= '" + d + "' AND " + chart + " NOT IN (SELECT DISTINCT " + chart +
           " FROM mwcas WHERE " + modified + " >= '" + d + "') ORDER BY " + chart;
}

bool ChartSelection::collect(std::vector<std::string>& charts, const LocalDateTime& lastPullDate) {
    // Stops after the first query if it was cut short; rows already appended stay in charts.
    return lastPullDate.isZero() ? appendRows(allPatientsSql(), charts)
                                 : appendRows(changedCasesSql(lastPullDate), charts) &&
                                       appendRows(changedPatientsSql(lastPullDate), charts);
}

bool ChartSelection::appendRows(const std::string& sql, std::vector<std::string>& charts) {
    query_.close();
    query_.open(sql);
    for (; !query_.eof(); query_.next()) {
        if (keepGoing_ && !keepGoing_())
            return false;
        charts.push_back(query_.text(schema::field::chartNumber));
    }
    query_.close();
    return true;
}

} // namespace quillory
