/*
 * Maps values stored in the practice tables to the codes the demographics message writes. Most
 * mappings scan a small constant table of stored-text and code pairs through lookup, which takes
 * the first match or else a fallback. The rest pick a code from a flag or a comparison. A returned
 * view points either into the static tables or into the caller's stored text, so it stays valid
 * only as long as that text does.
 */
#include "practice/CodeTables.h"

#include "core/AsciiCase.h"

#include <array>
#include <utility>

namespace quillory::codes {

namespace {

using Row = std::pair<std::string_view, std::string_view>;

// Scans the rows in order. With upperCase set, the comparison ignores ASCII case, so "medicare"
// finds the "MEDICARE" row.
template <std::size_t N>
std::string_view lookup(const std::array<Row, N>& rows, std::string_view stored,
                        std::string_view otherwise, bool upperCase = false) {
    for (const auto& [listed, code] : rows) {
        // The rows compared upper-cased are written in capitals, so this is stored upper-cased.
        if (upperCase ? ascii::equalsIgnoringCase(stored, listed) : stored == listed)
            return code;
    }
    return otherwise;
}

// Empty text gives an empty view, never a read past the end.
std::string_view firstCharacter(std::string_view text) {
    return text.substr(0, 1);
}

} // namespace

// The match is exact and case-sensitive: "Legally separated" gives "X", "Unknown" gives an empty
// code, and any other value gives its first character, so "Married" gives "M".
std::string_view maritalStatus(std::string_view stored) {
    static constexpr std::array<Row, 2> rows{{{"Unknown", ""}, {"Legally separated", "X"}}};
    return lookup(rows, stored, firstCharacter(stored));
}

std::string_view sexOrUnknownWhenNull(bool isNull, std::string_view stored) {
    return isNull ? "U" : firstCharacter(stored);
}

std::string_view sexOrUnknownWhenEmpty(std::string_view stored) {
    return stored.empty() ? "U" : firstCharacter(stored);
}

std::string_view employmentStatus(std::string_view stored) {
    static constexpr std::array<Row, 3> rows{
        {{"Full time", "F"}, {"Part time", "P"}, {"Retired", "R"}}};
    return lookup(rows, stored, "U");
}

std::string_view guarantorRelationship(bool guarantorFound, std::string_view guarantorChart,
                                       std::string_view patientChart) {
    return guarantorFound && guarantorChart == patientChart ? "18" : "21";
}

std::string_view insuredRelationship(std::string_view stored) {
    static constexpr std::array<Row, 3> rows{{{"Self", "18"}, {"Spouse", "01"}, {"Child", "19"}}};
    return lookup(rows, stored, "99");
}

// Unlisted types fall back to "Other". Both spellings of workers' compensation map to "Other" here
// and to "Y" in workersCompensationFlag.
std::string_view planType(std::string_view carrierType) {
    static constexpr std::array<Row, 12> rows{{{"OTHER", "Other"},
                                               {"MEDICARE", "Medicare"},
                                               {"MEDICAID", "Medicaid"},
                                               {"CHAMPUS", "Other"},
                                               {"CHAMPSVA", "Other"},
                                               {"GROUP", "Other"},
                                               {"FECA", "Other"},
                                               {"BLUE CROSS/SHIELD", "BCBS"},
                                               {"WORKER'S COMPENSA", "Other"},
                                               {"WORKER'S COMP", "Other"},
                                               {"HMO", "HMO"},
                                               {"PPO", "PPO"}}};
    return lookup(rows, carrierType, "Other", true);
}

std::string_view workersCompensationFlag(std::string_view carrierType) {
    static constexpr std::array<Row, 2> rows{{{"WORKER'S COMPENSA", "Y"}, {"WORKER'S COMP", "Y"}}};
    return lookup(rows, carrierType, "N", true);
}

} // namespace quillory::codes
