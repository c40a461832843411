#include "practice/PracticeData.h"

#include "core/Error.h"
#include "platform/ads/Connection.h"
#include "platform/files/FileLookup.h"
#include "platform/time/SystemClock.h"
#include "practice/ChartSelection.h"
#include "practice/DemographicsMessage.h"
#include "practice/PracticeConnection.h"
#include "practice/PracticeFields.h"
#include "practice/PracticeTexts.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"

#include <optional>

namespace quillory {

namespace {

constexpr std::size_t readCacheBytesPerTable = 48u << 20;

// Order of two values as SQL's ORDER BY sorts them: nulls first, numbers, then texts.
int compareForOrderBy(const ads::Value& a, const ads::Value& b) {
    using Kind = ads::Value::Kind;
    auto rank = [](const ads::Value& v) {
        switch (v.kind) {
        case Kind::Null:
            return 0;
        case Kind::Integer:
        case Kind::Real:
        case Kind::Logical:
            return 1;
        default:
            return 2;
        }
    };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    if (rank(a) == 0)
        return 0;
    if (rank(a) == 1) {
        const double x = a.kind == Kind::Real ? a.real : double(a.integer);
        const double y = b.kind == Kind::Real ? b.real : double(b.integer);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.kind == b.kind && a.kind != Kind::Text && a.kind != Kind::Bytes)
        return a.dateTime < b.dateTime ? -1 : (b.dateTime < a.dateTime ? 1 : 0);
    const int c = ads::displayText(a).compare(ads::displayText(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

struct PracticeData::Impl {
    SettingsFile settings;
    const Clock& clock;
    ControlIdSequence& controlIds;
    ads::Connection connection;
    std::string openError; // why the practice could not be opened, empty when it was
    bool caseByCaseNumber = false;

    std::shared_ptr<ads::AdtTable> mwpat, mwcas, mwins, mwadd;
    std::optional<PersonFields> personFields;
    std::optional<CaseFields> caseFields;
    std::optional<CarrierFields> carrierFields;
    std::optional<EmployerFields> employerFields;

    // One record per source, so that the views of one message stay valid until it is written.
    ads::Record patient, caseUsed, candidate, guarantor, guarantorEmployer;
    ads::Record carrier[3], insured[3], insuredEmployer[3];
    std::string message;

    Impl(const std::string& settingsPath, const Clock& c, ControlIdSequence& ids)
        : settings(settingsPath), clock(c), controlIds(ids) {}

    void open();
    bool readFirst(const ads::AdtTable& table, int field, std::string_view key, bool ignoreCase,
                   ads::Record& record) const;
    bool findCaseUsed(std::string_view chartNumber);
    void readSources(std::string_view requestedChart, DemographicsRows& rows);
    bool inFreshTable(std::string_view chart) const;
    Built build(std::string_view chart);
};

void PracticeData::Impl::open() {
    const std::string folder =
        platform::withTrailingSeparator(readRequiredOption(settings, option::dataPath));
    caseByCaseNumber =
        casePullByForMessages(readOption(settings, option::casePullBy)) == CasePullBy::CaseNumber;
    connectToPractice(connection, folder);
    // The object lives for one piece of work and reads scattered records of a few tables.
    connection.setReadCache(readCacheBytesPerTable);
    mwpat = connection.table("mwpat.adt");
    mwcas = connection.table("MWCAS");
    mwins = connection.table("mwins.adt");
    mwadd = connection.table("MWADD");
    // Opened as Medisoft's own program opens them, though nothing is read from them.
    connection.table("mwphy.adt");
    connection.table("mwrph.adt");
    connection.table("MWPRA");
    personFields.emplace(*mwpat);
    caseFields.emplace(*mwcas);
    carrierFields.emplace(*mwins);
    employerFields.emplace(*mwadd);
}

bool PracticeData::Impl::readFirst(const ads::AdtTable& table, int field, std::string_view key,
                                   bool ignoreCase, ads::Record& record) const {
    return !key.empty() && table.findFirst(field, key, ignoreCase, record);
}

// The case used is the last row of the patient's cases in case order; of equal keys, the later
// record wins, as the table gives them.
bool PracticeData::Impl::findCaseUsed(std::string_view chartNumber) {
    if (chartNumber.empty())
        return false;
    const int keyField = caseByCaseNumber ? caseFields->caseNumber : caseFields->dateModified;
    bool found = false;
    ads::Value bestKey;
    std::uint32_t from = 0;
    while (mwcas->findFirst(caseFields->chartNumber, chartNumber, false, candidate, from)) {
        from = candidate.slot() + 1;
        ads::Value key = candidate.value(keyField);
        if (!found || compareForOrderBy(key, bestKey) >= 0) {
            std::swap(caseUsed, candidate);
            bestKey = std::move(key);
            found = true;
        }
    }
    return found;
}

void PracticeData::Impl::readSources(std::string_view requestedChart, DemographicsRows& rows) {
    rows.requestedChart = requestedChart;
    rows.patient = personFields->read(patient);
    if (!findCaseUsed(rows.patient.chartNumber))
        return;
    const CaseFields& cf = *caseFields;
    rows.maritalStatus = caseUsed.chars(cf.maritalStatus);
    if (readFirst(*mwpat, personFields->chartNumber, caseUsed.chars(cf.guarantor), false,
                  guarantor)) {
        rows.guarantor = personFields->read(guarantor);
        if (readFirst(*mwadd, employerFields->code, guarantor.chars(personFields->employer), false,
                      guarantorEmployer))
            rows.guarantorEmployer = employerFields->read(guarantorEmployer);
    }
    for (int n = 0; n < 3; ++n) {
        InsuranceSlot& slot = rows.slots[n];
        cf.readSlot(caseUsed, n, slot);
        if (slot.carrierCode.empty())
            continue;
        if (readFirst(*mwins, carrierFields->code, slot.carrierCode, false, carrier[n]))
            slot.carrier = carrierFields->read(carrier[n]);
        if (!readFirst(*mwpat, personFields->chartNumber, slot.insuredChart, false, insured[n]))
            continue;
        slot.insured = personFields->read(insured[n]);
        if (readFirst(*mwadd, employerFields->code, insured[n].chars(personFields->employer), false,
                      insuredEmployer[n]))
            slot.insuredEmployer = employerFields->read(insuredEmployer[n]);
    }
}

// A listed chart that the open table does not find: the patient may be gone, or the table was
// packed or restored while open, so that its index points at old places. A fresh look tells.
bool PracticeData::Impl::inFreshTable(std::string_view chart) const {
    ads::AdtTable fresh(mwpat->path());
    ads::Record record;
    return fresh.findFirst(fresh.requireField("Chart Number"), chart, false, record);
}

PracticeData::Built PracticeData::Impl::build(std::string_view chart) {
    using Outcome = Built::Outcome;
    // Read for every message, so that a practice that moved is noticed at once.
    const std::string folder =
        platform::withTrailingSeparator(readRequiredOption(settings, option::dataPath));
    if (folder.empty() || !platform::findFileIgnoringCase(folder, "mwpat.adt"))
        return {Outcome::Unreadable, texts::invalidDataPath};
    const LocalDateTime now = clock.now();
    if (!openError.empty())
        return {Outcome::Unreadable, openError};
    if (!readFirst(*mwpat, personFields->chartNumber, chart, false, patient)) {
        if (inFreshTable(chart))
            return {Outcome::Unreadable, mwpat->path() + " changed while it was read"};
        return {Outcome::NotFound, texts::chartNotFound(chart)};
    }
    DemographicsRows rows;
    readSources(chart, rows);
    message.clear();
    appendDemographicsMessage(message, rows, now, controlIds.next(now));
    return {Outcome::Message, message}; // message keeps its buffer, grown to a message's size
}

PracticeData::PracticeData(const std::string& settingsPath, const Clock& clock)
    : PracticeData(settingsPath, clock, ControlIdSequence::besideSettings(settingsPath)) {}

PracticeData::PracticeData(const std::string& settingsPath, const Clock& clock,
                           ControlIdSequence& controlIds)
    : d(std::make_unique<Impl>(settingsPath, clock, controlIds)) {
    try {
        d->open();
    } catch (const std::exception& e) {
        d->openError = e.what();
    }
}

PracticeData::~PracticeData() = default;

PracticeData::Built PracticeData::buildMessage(std::string_view chart) {
    try {
        return d->build(chart);
    } catch (const DataFault& e) {
        return {Built::Outcome::DataFault, e.what()};
    } catch (const std::exception& e) {
        return {Built::Outcome::Unreadable, e.what()};
    }
}

PracticeData::Collected PracticeData::collectCharts(const LocalDateTime& lastPullDate,
                                                    const KeepGoing& keepGoing) {
    using Outcome = Collected::Outcome;
    if (!d->openError.empty())
        return {Outcome::Failed, {}, d->openError};
    try {
        ads::Query query(d->connection);
        std::vector<std::string> charts;
        if (!ChartSelection(query, keepGoing).collect(charts, lastPullDate))
            return {Outcome::Stopped, {}, texts::selectionStopped};
        return {Outcome::Charts, std::move(charts), {}};
    } catch (const std::exception& e) {
        return {Outcome::Failed, {}, e.what()};
    }
}

const std::string& PracticeData::openFailure() const {
    return d->openError;
}

} // namespace quillory
