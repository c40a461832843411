#pragma once

#include "platform/ads/AdtWriter.h"

#include <string>
#include <vector>

namespace quillory::schema {

// Medisoft's tables: the names of the fields the program reads, which its readers take from
// here, and the tables' layouts as the demo practice and the tests write them, with a few more
// fields as a real practice has them.

namespace field {
// Of more than one table.
inline constexpr const char* chartNumber = "Chart Number";   // mwpat, mwcas
inline constexpr const char* dateModified = "Date Modified"; // mwpat, mwcas
inline constexpr const char* street1 = "Street 1";           // mwpat, mwadd, mwins
inline constexpr const char* street2 = "Street 2";
inline constexpr const char* city = "City";
inline constexpr const char* state = "State";
inline constexpr const char* zipCode = "Zip Code";
inline constexpr const char* code = "Code"; // mwadd, mwins
inline constexpr const char* name = "Name";
inline constexpr const char* phone = "Phone";
inline constexpr const char* type = "Type";
// mwpat.adt
inline constexpr const char* lastName = "Last Name";
inline constexpr const char* firstName = "First Name";
inline constexpr const char* middleInitial = "Middle Initial";
inline constexpr const char* phone1 = "Phone 1";
inline constexpr const char* phone2 = "Phone 2";
inline constexpr const char* socialSecurityNumber = "Social Security Number";
inline constexpr const char* sex = "Sex";
inline constexpr const char* dateOfBirth = "Date of Birth";
inline constexpr const char* employmentStatus = "Employment Status";
inline constexpr const char* employer = "Employer";
inline constexpr const char* patientType = "Patient Type";
// mwcas.adt; its insurance slots' fields are named by slotFieldName().
inline constexpr const char* caseNumber = "Case Number";
inline constexpr const char* description = "Description";
inline constexpr const char* guarantor = "Guarantor";
inline constexpr const char* maritalStatus = "Marital Status";
// mwins.adt
inline constexpr const char* extension = "Extension";
inline constexpr const char* fax = "Fax";
// rgnpds.adt, the installed products, beside the practices
inline constexpr const char* product = "Product";
inline constexpr const char* version = "Version";
// mwopt.adt
inline constexpr const char* dataVersionNumber = "Data Version Number";
inline constexpr const char* practiceName = "Practice Name"; // mwopt, mwpra
// mwdblist.adt, the practices
inline constexpr const char* dataSetName = "DataSet Name";
inline constexpr const char* dataPath = "Data Path";
} // namespace field

ads::FieldSpec chars(const char* name, std::uint16_t width);
ads::FieldSpec date(const char* name);
ads::FieldSpec timestamp(const char* name);

enum PatientField {
    P_Chart,
    P_Last,
    P_First,
    P_Middle,
    P_Street1,
    P_Street2,
    P_City,
    P_State,
    P_Zip,
    P_Phone1,
    P_Phone2,
    P_Ssn,
    P_Sex,
    P_Birth,
    P_Employment,
    P_Employer,
    P_Type,
    P_Modified
};
std::vector<ads::FieldSpec> patientFields(); // mwpat.adt

enum CaseField { C_Number, C_Chart, C_Description, C_Guarantor, C_Marital, C_Modified, C_Slots };
enum SlotField { S_Carrier, S_Insured, S_Relationship, S_Group, S_Policy, S_Start, S_End, S_Count };
std::vector<ads::FieldSpec> caseFields(); // mwcas.adt
// The position of a field of insurance slot 0, 1 or 2 in caseFields().
int slotField(int slot, SlotField field);
// The name of a field of insurance slot 0, 1 or 2: "Insured #2" for slot 1's S_Insured.
std::string slotFieldName(int slot, SlotField field);

enum AddressField { A_Code, A_Name, A_Street1, A_Street2, A_City, A_State, A_Zip, A_Phone };
std::vector<ads::FieldSpec> addressFields(); // mwadd.adt

enum CarrierField {
    I_Code,
    I_Name,
    I_Street1,
    I_Street2,
    I_City,
    I_State,
    I_Zip,
    I_Phone,
    I_Extension,
    I_Fax,
    I_Type
};
std::vector<ads::FieldSpec> carrierFields(); // mwins.adt

// Tables the program opens or checks without reading their records, and those of start-up and
// the practice list; their fields in order.
std::vector<ads::FieldSpec> productFields();      // rgnpds.adt
std::vector<ads::FieldSpec> registrationFields(); // rginf.adt
std::vector<ads::FieldSpec> practiceListFields(); // mwdblist.adt
std::vector<ads::FieldSpec> optionFields();       // mwopt.adt
std::vector<ads::FieldSpec> providerFields();     // mwphy.adt and mwrph.adt
std::vector<ads::FieldSpec> practiceFields();     // mwpra.adt

} // namespace quillory::schema
