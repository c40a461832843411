#pragma once

#include <cstddef>
#include <string>

namespace quillory {

// One carrier of Medisoft's insurance table "mwins.adt": its field texts, bytes as stored.
struct InsuranceCarrier {
    std::string code, name, street1, street2, city, state, zip, phone, extension, fax;
};

inline constexpr std::size_t insuranceLineWidth = 187;

// The carrier's line of "Insurance.dat", insuranceLineWidth bytes without its line break: ten
// columns, no separators. Texts are left-aligned, blank-padded and cut to their column; Zip Code,
// Phone, Extension and Fax keep only their digits, and a Phone or Fax with fewer than ten digits
// gets leading zeros (none at all leaves the column blank).
std::string formatInsuranceLine(const InsuranceCarrier& carrier);

} // namespace quillory
