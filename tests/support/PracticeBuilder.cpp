/*
 * Builds a small practice of ADT tables in a temporary folder for tests. Rows are gathered per
 * table by the chained patient, caseRow, carrier and employer calls, each row a map from field
 * name to value. writeTables turns each list into one table file through writeTable, which puts
 * each named value at the writer's index for that name and leaves the rest default-constructed.
 * write then adds a settings file in the root whose DataPath names the data folder. The
 * constructor makes that folder, so it must exist before any table is written.
 */
#include "support/PracticeBuilder.h"

#include "platform/ads/AdtWriter.h"
#include "practice/MedisoftSchema.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quillory::test {

namespace {

// Writes one table from its field list and rows, finishing the writer after the last append, so an
// empty rows list still gives a table with its fields. A name the writer does not know throws, so
// a misspelt field in a test fails at once instead of being dropped.
void writeTable(const std::string& path, const std::vector<ads::FieldSpec>& fields,
                const std::vector<PracticeBuilder::Row>& rows) {
    ads::AdtWriter writer(path, fields);
    for (const PracticeBuilder::Row& row : rows) {
        // Sized to every field of the table, in the writer's order; fields the row does not name
        // keep a default-constructed Value.
        std::vector<ads::Value> values(fields.size());
        for (const auto& [name, value] : row) {
            // A negative index means the table has no field of that name.
            const int index = writer.fieldIndex(name);
            if (index < 0)
                throw std::runtime_error("test practice has no field " + name);
            // Row is a std::map, so a name appears at most once per row and no value is written
            // twice.
            values[index] = value;
        }
        writer.append(values);
    }
    writer.finish();
}

// Binary and truncating, so the bytes land exactly as given and any earlier file is replaced; a
// stream that failed to open also fails the write, so both cases throw.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.write(content.data(), static_cast<std::streamsize>(content.size())).flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace

// The data folder lives inside the temporary folder and is removed with it.
PracticeBuilder::PracticeBuilder() {
    std::filesystem::create_directory(folder());
}

// The folder and its files stay; the next write or writeTables rewrites every table from the new,
// possibly empty, lists.
void PracticeBuilder::clearRows() {
    patients_.clear();
    cases_.clear();
    carriers_.clear();
    employers_.clear();
}

// Returns the builder so calls chain, as in practice.patient(a).patient(b); the row is moved in,
// not copied.
PracticeBuilder& PracticeBuilder::patient(Row row) {
    patients_.push_back(std::move(row));
    return *this;
}
PracticeBuilder& PracticeBuilder::caseRow(Row row) {
    cases_.push_back(std::move(row));
    return *this;
}
PracticeBuilder& PracticeBuilder::carrier(Row row) {
    carriers_.push_back(std::move(row));
    return *this;
}
PracticeBuilder& PracticeBuilder::employer(Row row) {
    employers_.push_back(std::move(row));
    return *this;
}

// root holds the settings file, and folder() is its "practice" subfolder that holds the tables.
std::string PracticeBuilder::root() const {
    return dir_.path();
}
std::string PracticeBuilder::folder() const {
    return dir_.file("practice");
}

// Tables first, then the settings file. extraSettings is appended as it stands, so each line needs
// its own newline: write("X=1\n") gives "[Options]\nDataPath=<folder>\nX=1\n".
std::string PracticeBuilder::write(const std::string& extraSettings) {
    writeTables();
    const std::string settings = dir_.file("quillory.NFO");
    writeFile(settings, "[Options]\nDataPath=" + folder() + "\n" + extraSettings);
    return settings;
}

// Every call rewrites all seven tables and the dictionary file, even when a row list is empty.
void PracticeBuilder::writeTables() {
    using namespace schema;
    const std::string f = folder();
    writeTable(f + "/mwpat.adt", patientFields(), patients_);
    writeTable(f + "/mwcas.adt", caseFields(), cases_);
    writeTable(f + "/mwins.adt", carrierFields(), carriers_);
    writeTable(f + "/mwadd.adt", addressFields(), employers_);
    // These three tables get a single 5-character Code field and no rows.
    for (const char* name : {"/mwphy.adt", "/mwrph.adt", "/mwpra.adt"})
        writeTable(f + name, {chars("Code", 5)}, {});
    writeFile(f + "/mwddf.add", "test dictionary\n");
}

ads::Value text(const char* s) {
    return ads::Value::ofText(s);
}
ads::Value date(int year, int month, int day) {
    return ads::Value::ofDate(year, month, day);
}
ads::Value stamp(int year, int month, int day, int hour, int minute, int second) {
    return ads::Value::ofTimestamp({year, month, day, hour, minute, second, 0});
}

// The two SMITH patients share an address but give zip code and phone in different forms, such as
// "45402" beside "45402-1234" and "(937)555-0142" beside "9375550142"; the carrier's zip is nine
// digits without a hyphen.
void addWorkedExample(PracticeBuilder& practice) {
    practice.patient({{"Chart Number", text("SMIJA000")},
                      {"Last Name", text("SMITH")},
                      {"First Name", text("JANE")},
                      {"Middle Initial", text("A")},
                      {"Date of Birth", date(1980, 2, 15)},
                      {"Sex", text("Female")},
                      {"Street 1", text("12 ELM ST")},
                      {"Street 2", text("APT 4")},
                      {"City", text("DAYTON")},
                      {"State", text("OH")},
                      {"Zip Code", text("45402")},
                      {"Phone 1", text("(937)555-0142")},
                      {"Phone 2", text("555-0100")},
                      {"Social Security Number", text("111-22-3333")},
                      {"Patient Type", text("Patient")}});
    practice.patient({{"Chart Number", text("SMIJO000")},
                      {"Last Name", text("SMITH")},
                      {"First Name", text("JOHN")},
                      {"Date of Birth", date(1978, 5, 20)},
                      {"Sex", text("Male")},
                      {"Street 1", text("12 ELM ST")},
                      {"Street 2", text("APT 4")},
                      {"City", text("DAYTON")},
                      {"State", text("OH")},
                      {"Zip Code", text("45402-1234")},
                      {"Phone 1", text("9375550142")},
                      {"Social Security Number", text("444-55-6666")},
                      {"Employment Status", text("Full time")},
                      {"Employer", text("WID01")},
                      {"Patient Type", text("Patient")}});
    // Only name, birth date, sex and type are set; every other field stays default.
    practice.patient({{"Chart Number", text("DOEJO000")},
                      {"Last Name", text("DOE")},
                      {"First Name", text("JOHN")},
                      {"Date of Birth", date(1950, 1, 1)},
                      {"Sex", text("Male")},
                      {"Patient Type", text("Patient")}});
    practice.caseRow({{"Case Number", ads::Value::ofInteger(1)},
                      {"Chart Number", text("SMIJA000")},
                      {"Marital Status", text("Married")},
                      {"Guarantor", text("SMIJO000")},
                      {"Insurance Carrier #1", text("BC01")},
                      {"Group Number #1", text("GRP77")},
                      {"Policy Number #1", text("XYZ123456")},
                      {"Insured Relationship #1", text("Spouse")},
                      {"Insured #1", text("SMIJO000")},
                      {"Policy #1 Start Date", date(2010, 1, 1)}});
    practice.employer({{"Code", text("WID01")},
                       {"Name", text("WIDGET CORP")},
                       {"Street 1", text("400 MAIN ST")},
                       {"City", text("DAYTON")},
                       {"State", text("OH")},
                       {"Zip Code", text("45401")},
                       {"Phone", text("937-555-0190")}});
    practice.carrier({{"Code", text("BC01")},
                      {"Name", text("BLUE CROSS OF OHIO")},
                      {"Street 1", text("PO BOX 99")},
                      {"City", text("COLUMBUS")},
                      {"State", text("OH")},
                      {"Zip Code", text("432150099")},
                      {"Phone", text("800-555-0111")},
                      {"Extension", text("22")},
                      {"Type", text("Blue Cross/Shield")}});
}

} // namespace quillory::test
