#include "practice/PracticeData.h"

#include "core/Error.h"
#include "platform/FileSystem.h"
#include "platform/ads/Connection.h"
#include "platform/files/FileLookup.h"
#include "platform/time/SystemClock.h"
#include "practice/ChartSelection.h"
#include "practice/DemographicsMessage.h"
#include "practice/MedisoftSchema.h"
#include "practice/PracticeConnection.h"
#include "practice/PracticeFields.h"
#include "practice/PracticeTexts.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"

#include <chrono>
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

// What each reader of the open practice has of its own. One record per source, so that the views
// of one message stay valid until it is written.
struct PracticeData::ReaderState {
    ads::Record patient, caseUsed, candidate, guarantor, guarantorEmployer;
    ads::Record carrier[3], insured[3], insuredEmployer[3];
    std::string message;
    std::chrono::steady_clock::time_point practiceConfirmedAt{};
};

struct PracticeData::Impl {
    SettingsFile settings;
    const Clock& clock;
    ControlIdSequence& controlIds;
    ads::Connection connection;
    std::string openError; // why the practice could not be opened, empty when it was
    bool caseByCaseNumber = false;
    std::string openFolder; // DataPath, as the tables were opened from it
    std::optional<platform::FileIdentity> openPatients; // the patient table's file then

    std::shared_ptr<ads::AdtTable> mwpat, mwcas, mwins, mwadd;
    std::optional<PersonFields> personFields;
    std::optional<CaseFields> caseFields;
    std::optional<CarrierFields> carrierFields;
    std::optional<EmployerFields> employerFields;

    ReaderState own; // the object's own reader
    std::chrono::steady_clock::duration practiceConfirmedFor = defaultPracticeLookEvery;

    Impl(const std::string& settingsPath, const Clock& c, ControlIdSequence& ids)
        : settings(settingsPath), clock(c), controlIds(ids) {}

    void open();
    bool readFirst(const ads::AdtTable& table, int field, std::string_view key, bool ignoreCase,
                   ads::Record& record) const;
    bool findCaseUsed(ReaderState& r, std::string_view chartNumber) const;
    void readSources(ReaderState& r, std::string_view requestedChart, DemographicsRows& rows) const;
    bool inFreshTable(std::string_view chart) const;
    std::optional<Built> checkPractice(ReaderState& r, const std::string& folder) const;
    Built build(ReaderState& r, std::string_view chart) const;
    Built guardedBuild(ReaderState& r, std::string_view chart) const;
};

void PracticeData::Impl::open() {
    const std::string folder =
        platform::withTrailingSeparator(readRequiredOption(settings, option::dataPath));
    openFolder = folder;
    caseByCaseNumber =
        casePullByForMessages(readOption(settings, option::casePullBy)) == CasePullBy::CaseNumber;
    connectToPractice(connection, folder);
    // The object lives for one piece of work and reads scattered records of a few tables.
    connection.setReadCache(readCacheBytesPerTable);
    mwpat = connection.table("mwpat.adt");
    openPatients = platform::regularFileIdentity(mwpat->path());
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
bool PracticeData::Impl::findCaseUsed(ReaderState& r, std::string_view chartNumber) const {
    if (chartNumber.empty())
        return false;
    const int keyField = caseByCaseNumber ? caseFields->caseNumber : caseFields->dateModified;
    bool found = false;
    ads::Value bestKey;
    mwcas->forEachMatch(caseFields->chartNumber, chartNumber, false, r.candidate, [&] {
        ads::Value key = r.candidate.value(keyField);
        if (!found || compareForOrderBy(key, bestKey) >= 0) {
            std::swap(r.caseUsed, r.candidate);
            bestKey = std::move(key);
            found = true;
        }
    });
    return found;
}

void PracticeData::Impl::readSources(ReaderState& r, std::string_view requestedChart,
                                     DemographicsRows& rows) const {
    rows.requestedChart = requestedChart;
    rows.patient = personFields->read(r.patient);
    if (!findCaseUsed(r, rows.patient.chartNumber))
        return;
    const ads::Record& caseUsed = r.caseUsed;
    ads::Record &guarantor = r.guarantor, &guarantorEmployer = r.guarantorEmployer;
    ads::Record *carrier = r.carrier, *insured = r.insured, *insuredEmployer = r.insuredEmployer;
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
    return fresh.findFirst(fresh.requireField(schema::field::chartNumber), chart, false, record);
}

// Nothing when the practice can be read from the open tables. While DataPath names the open
// folder, its patient table is looked for at most every practiceConfirmedFor. DataPath naming
// another practice ends the work: the open tables are not the practice that the settings name.
std::optional<PracticeData::Built>
PracticeData::Impl::checkPractice(ReaderState& r, const std::string& folder) const {
    using Outcome = Built::Outcome;
    const auto now = std::chrono::steady_clock::now();
    const bool openOne = !folder.empty() && folder == openFolder;
    if (openOne && now - r.practiceConfirmedAt < practiceConfirmedFor)
        return std::nullopt;
    const std::optional<std::string> found =
        folder.empty() ? std::nullopt : platform::findFileIgnoringCase(folder, "mwpat.adt");
    if (!found) {
        r.practiceConfirmedAt = {};
        return Built{Outcome::Unreadable, texts::invalidDataPath};
    }
    if (openOne) {
        r.practiceConfirmedAt = now;
        return std::nullopt;
    }
    if (!openError.empty() || !openPatients)
        return std::nullopt; // the open failure tells
    // Another spelling of the open folder reads the same file.
    const auto identity = platform::regularFileIdentity(*found);
    if (identity && identity->device == openPatients->device &&
        identity->inode == openPatients->inode)
        return std::nullopt;
    return Built{Outcome::Unreadable, texts::dataPathChanged(openFolder, folder)};
}

PracticeData::Built PracticeData::Impl::build(ReaderState& r, std::string_view chart) const {
    using Outcome = Built::Outcome;
    // Read for every message, so that a practice that moved is noticed within moments.
    const std::string folder =
        platform::withTrailingSeparator(readRequiredOption(settings, option::dataPath));
    if (std::optional<Built> unusable = checkPractice(r, folder))
        return std::move(*unusable);
    const LocalDateTime now = clock.now();
    if (!openError.empty())
        return {Outcome::Unreadable, openError};
    if (!readFirst(*mwpat, personFields->chartNumber, chart, false, r.patient)) {
        if (inFreshTable(chart))
            return {Outcome::Unreadable, mwpat->path() + " changed while it was read"};
        return {Outcome::NotFound, texts::chartNotFound(chart)};
    }
    DemographicsRows rows;
    readSources(r, chart, rows);
    r.message.clear();
    appendDemographicsMessage(r.message, rows, now, controlIds.next(now));
    return {Outcome::Message, r.message}; // message keeps its buffer, grown to a message's size
}

PracticeData::Built PracticeData::Impl::guardedBuild(ReaderState& r, std::string_view chart) const {
    try {
        return build(r, chart);
    } catch (const DataFault& e) {
        return {Built::Outcome::DataFault, e.what()};
    } catch (const std::exception& e) {
        return {Built::Outcome::Unreadable, e.what()};
    }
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

void PracticeData::setPracticeLookEvery(std::chrono::steady_clock::duration every) {
    d->practiceConfirmedFor = every;
}

PracticeData::Built PracticeData::buildMessage(std::string_view chart) {
    return d->guardedBuild(d->own, chart);
}

std::unique_ptr<PracticeData::Reader> PracticeData::reader() {
    return std::unique_ptr<Reader>(new Reader(*d));
}

PracticeData::Reader::Reader(const Impl& impl)
    : impl_(impl), state_(std::make_unique<ReaderState>()) {}

PracticeData::Reader::~Reader() = default;

PracticeData::Built PracticeData::Reader::buildMessage(std::string_view chart) {
    return impl_.guardedBuild(*state_, chart);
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
        // Each chart collected is built next: their control IDs are reserved together.
        d->controlIds.expect(charts.size());
        return {Outcome::Charts, std::move(charts), {}};
    } catch (const std::exception& e) {
        return {Outcome::Failed, {}, e.what()};
    }
}

const std::string& PracticeData::openFailure() const {
    return d->openError;
}

} // namespace quillory
