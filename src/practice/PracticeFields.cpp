/*
 * Looks up, once per table, the column numbers of the practice tables' fields by their schema
 * names, then copies a record's columns through those numbers into plain row values. Every
 * constructor calls requireField for each column its read() uses, so all name lookups happen when
 * the object is built and read() only indexes the record. The person, employer and carrier bundles
 * each hold an AddressFields built from the same table for their address columns. The case bundle
 * also keeps three insurance slots of seven columns each, which readSlot copies one slot at a
 * time.
 */
#include "practice/PracticeFields.h"

#include "practice/MedisoftSchema.h"

namespace quillory {

namespace field = schema::field;

AddressFields::AddressFields(const ads::AdtTable& t)
    : street1(t.requireField(field::street1)), street2(t.requireField(field::street2)),
      city(t.requireField(field::city)), state(t.requireField(field::state)),
      zipCode(t.requireField(field::zipCode)) {}

AddressRow AddressFields::read(const ads::Record& r) const {
    // Initialized by position, so this order must follow AddressRow's member order.
    return {r.chars(street1), r.chars(street2), r.chars(city), r.chars(state), r.chars(zipCode)};
}

PersonFields::PersonFields(const ads::AdtTable& t)
    : chartNumber(t.requireField(field::chartNumber)), lastName(t.requireField(field::lastName)),
      firstName(t.requireField(field::firstName)),
      middleInitial(t.requireField(field::middleInitial)),
      dateOfBirth(t.requireField(field::dateOfBirth)), sex(t.requireField(field::sex)), address(t),
      phone1(t.requireField(field::phone1)), phone2(t.requireField(field::phone2)),
      socialSecurityNumber(t.requireField(field::socialSecurityNumber)),
      employmentStatus(t.requireField(field::employmentStatus)),
      employer(t.requireField(field::employer)) {}

// Only a row that came through here is marked found; readSources leaves the guarantor or an
// insured unread when its chart lookup fails.
PersonRow PersonFields::read(const ads::Record& r) const {
    PersonRow row;
    row.found = true;
    row.chartNumber = r.chars(chartNumber);
    row.lastName = r.chars(lastName);
    row.firstName = r.chars(firstName);
    row.middleInitial = r.chars(middleInitial);
    row.dateOfBirth = r.dateTime(dateOfBirth);
    // The null flag is kept beside the text, so a caller can tell a null sex column apart from
    // whatever chars() gives for it.
    row.sexIsNull = r.isNull(sex);
    row.sex = r.chars(sex);
    row.address = address.read(r);
    row.phone1 = r.chars(phone1);
    row.phone2 = r.chars(phone2);
    row.socialSecurityNumber = r.chars(socialSecurityNumber);
    // The employer code is not copied into the row: readSources reads it straight from the record
    // as the key into the employer table.
    row.employmentStatus = r.chars(employmentStatus);
    return row;
}

EmployerFields::EmployerFields(const ads::AdtTable& t)
    : code(t.requireField(field::code)), name(t.requireField(field::name)), address(t),
      phone(t.requireField(field::phone)) {}

// The code is left out of the row because readSources uses it only as the lookup key.
EmployerRow EmployerFields::read(const ads::Record& r) const {
    return {r.chars(name), address.read(r), r.chars(phone)};
}

CarrierFields::CarrierFields(const ads::AdtTable& t)
    : code(t.requireField(field::code)), name(t.requireField(field::name)), address(t),
      phone(t.requireField(field::phone)), extension(t.requireField(field::extension)),
      type(t.requireField(field::type)) {}

CarrierRow CarrierFields::read(const ads::Record& r) const {
    return {r.chars(code),  r.chars(name),      address.read(r),
            r.chars(phone), r.chars(extension), r.chars(type)};
}

CaseFields::CaseFields(const ads::AdtTable& t)
    : chartNumber(t.requireField(field::chartNumber)),
      caseNumber(t.requireField(field::caseNumber)),
      dateModified(t.requireField(field::dateModified)),
      maritalStatus(t.requireField(field::maritalStatus)),
      guarantor(t.requireField(field::guarantor)) {
    using schema::slotFieldName;
    // Slots 0 to 2, the same range readSources walks and readSlot indexes without a check.
    for (int n = 0; n < 3; ++n)
        slots[n] = {t.requireField(slotFieldName(n, schema::S_Carrier)),
                    t.requireField(slotFieldName(n, schema::S_Insured)),
                    t.requireField(slotFieldName(n, schema::S_Relationship)),
                    t.requireField(slotFieldName(n, schema::S_Group)),
                    t.requireField(slotFieldName(n, schema::S_Policy)),
                    t.requireField(slotFieldName(n, schema::S_Start)),
                    t.requireField(slotFieldName(n, schema::S_End))};
}

// n must be 0, 1 or 2. An empty carrierCode marks an unused slot, and readSources then skips its
// carrier and insured lookups.
void CaseFields::readSlot(const ads::Record& r, int n, InsuranceSlot& slot) const {
    const Slot& f = slots[n];
    slot.carrierCode = r.chars(f.carrier);
    slot.insuredChart = r.chars(f.insured);
    slot.relationship = r.chars(f.relationship);
    slot.groupNumber = r.chars(f.groupNumber);
    slot.policyNumber = r.chars(f.policyNumber);
    slot.startDate = r.dateTime(f.startDate);
    slot.endDate = r.dateTime(f.endDate);
}

} // namespace quillory
