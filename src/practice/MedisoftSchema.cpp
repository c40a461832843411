/*
 * Builds the field layouts of the practice tables as FieldSpec lists, in the order that the
 * header's enums index. Each case record carries three insurance slots. Their fields come from a
 * loop over slotFields, so slotField and slotFieldName follow the same slot-major order as
 * caseFields.
 */
#include "practice/MedisoftSchema.h"

namespace quillory::schema {

using ads::FieldSpec;
using ads::FieldType;
using namespace field;

namespace {

// An insurance slot's field: its name around the slot's number, 1 to 3, and its type.
struct SlotFieldSpec {
    const char* beforeNumber;
    const char* afterNumber;
    FieldType type;
    std::uint16_t width;
};

// Indexed by SlotField, so the rows must stay in the enum's order. Date fields take width 0.
constexpr SlotFieldSpec slotFields[S_Count] = {
    {"Insurance Carrier #", "", FieldType::Character, 5},
    {"Insured #", "", FieldType::Character, 8},
    {"Insured Relationship #", "", FieldType::Character, 6},
    {"Group Number #", "", FieldType::Character, 20},
    {"Policy Number #", "", FieldType::Character, 20},
    {"Policy #", " Start Date", FieldType::Date, 0},
    {"Policy #", " End Date", FieldType::Date, 0},
};

} // namespace

// Shorthands for the FieldSpec of a character field of a given width, a date field and a timestamp
// field.
FieldSpec chars(const char* name, std::uint16_t width) {
    return {name, FieldType::Character, width};
}
FieldSpec date(const char* name) {
    return {name, FieldType::Date};
}
FieldSpec timestamp(const char* name) {
    return {name, FieldType::Timestamp};
}

std::vector<FieldSpec> patientFields() {
    return {chars(chartNumber, 8),   chars(lastName, 25),    chars(firstName, 15),
            chars(middleInitial, 1), chars(street1, 30),     chars(street2, 30),
            chars(city, 20),         chars(state, 2),        chars(zipCode, 10),
            chars(phone1, 15),       chars(phone2, 15),      chars(socialSecurityNumber, 11),
            chars(sex, 6),           date(dateOfBirth),      chars(employmentStatus, 12),
            chars(employer, 5),      chars(patientType, 12), timestamp(dateModified)};
}

std::vector<FieldSpec> caseFields() {
    // The six fixed fields line up with CaseField up to C_Slots, the position where the slot
    // fields begin.
    std::vector<FieldSpec> fields{{caseNumber, FieldType::Integer}, chars(chartNumber, 8),
                                  chars(description, 30),           chars(guarantor, 8),
                                  chars(maritalStatus, 17),         timestamp(dateModified)};
    // Slot-major order: all seven fields of slot 0, then those of slot 1, then slot 2, giving 27
    // fields in all.
    for (int slot = 0; slot < 3; ++slot)
        for (int f = 0; f < S_Count; ++f)
            fields.push_back(
                {slotFieldName(slot, SlotField(f)), slotFields[f].type, slotFields[f].width});
    return fields;
}

// Example: slot 1's S_Insured is 6 + 1 * 7 + 1 = 14, the fifteenth field that caseFields lists.
int slotField(int slot, SlotField field) {
    return C_Slots + slot * S_Count + field;
}

std::string slotFieldName(int slot, SlotField field) {
    const SlotFieldSpec& slotName = slotFields[field];
    // Slot 0's S_Start gives "Policy #" + "1" + " Start Date", that is "Policy #1 Start Date". The
    // number in the name is always one more than the slot.
    return slotName.beforeNumber + std::to_string(slot + 1) + slotName.afterNumber;
}

std::vector<FieldSpec> addressFields() {
    return {chars(code, 5),     chars(name, 30),  chars(street1, 30),
            chars(street2, 30), chars(city, 20),  chars(state, 2),
            chars(zipCode, 10), chars(phone, 15), chars(type, 12)};
}

std::vector<FieldSpec> carrierFields() {
    // Ordered as CarrierField, so I_Type is the eleventh entry.
    return {chars(code, 5),      chars(name, 60), chars(street1, 30), chars(street2, 30),
            chars(city, 20),     chars(state, 2), chars(zipCode, 10), chars(phone, 15),
            chars(extension, 6), chars(fax, 15),  chars(type, 17)};
}

std::vector<FieldSpec> productFields() {
    return {chars(product, 30), chars(version, 20), timestamp(dateModified)};
}

std::vector<FieldSpec> registrationFields() {
    return {chars("Registered To", 40), chars("Serial Number", 20)};
}

std::vector<FieldSpec> practiceListFields() {
    return {chars(dataSetName, 40), chars(dataPath, 250)};
}

std::vector<FieldSpec> optionFields() {
    return {chars(dataVersionNumber, 10), chars(practiceName, 40)};
}

std::vector<FieldSpec> providerFields() {
    return {chars(code, 5), chars(lastName, 25), chars(firstName, 15)};
}

std::vector<FieldSpec> practiceFields() {
    return {chars(practiceName, 40), chars(street1, 30), chars(city, 20), chars(state, 2)};
}

} // namespace quillory::schema
