/*
 * Builds the ADT^A28 text by appending MSH, PID and GT1 to the caller's string, then one IN1 for
 * each carrier slot that has a code. A small Segment writer chains field pieces onto that string.
 * Its value method escapes stored text, fixed writes separators and code-table results as they
 * are, and the format helpers write only digits and separators. Nothing clears out first, so
 * messages can be appended one after another.
 */
#include "practice/DemographicsMessage.h"

#include "practice/CodeTables.h"
#include "practice/FieldFormats.h"
#include "practice/Hl7Escape.h"

namespace quillory {

namespace {

// Small writer so that each segment reads like its field list.
class Segment {
public:
    explicit Segment(std::string& out) : out_(out) {}
    // Writes text unescaped, so use it only for literal separators and for codes that cannot hold
    // HL7 delimiters.
    Segment& fixed(std::string_view text) {
        out_.append(text);
        return *this;
    }
    Segment& value(std::string_view stored) {
        appendHl7Escaped(out_, stored);
        return *this;
    }
    Segment& date(const std::optional<LocalDateTime>& date) {
        formats::appendDate(out_, date);
        return *this;
    }
    Segment& digits(std::string_view stored) {
        formats::appendDigits(out_, stored);
        return *this;
    }
    // yyyymmddhhnn, then ssmmm withSeconds.
    Segment& timeStamp(const LocalDateTime& t, bool withSeconds) {
        // Writes twelve digits for the minute form, or seventeen with seconds and milliseconds.
        // Each part is zero-padded, so month 3 becomes "03".
        formats::appendZeroPadded(out_, t.year, 4);
        for (int part : {t.month, t.day, t.hour, t.minute})
            formats::appendZeroPadded(out_, part, 2);
        if (withSeconds) {
            formats::appendZeroPadded(out_, t.second, 2);
            formats::appendZeroPadded(out_, t.msec, 3);
        }
        return *this;
    }
    Segment& phone(std::string_view stored) {
        formats::appendPhone(out_, stored);
        return *this;
    }
    Segment& carrierPhone(std::string_view stored) {
        formats::appendCarrierPhone(out_, stored);
        return *this;
    }
    // Writes the components last^first^middle initial, each escaped.
    Segment& name(const PersonRow& person) {
        return value(person.lastName)
            .fixed("^")
            .value(person.firstName)
            .fixed("^")
            .value(person.middleInitial);
    }
    // Writes five components. The zip goes through appendZip, not value, so it appears only as 5
    // or 9 digits or not at all.
    Segment& address(const AddressRow& a) {
        value(a.street1).fixed("^").value(a.street2).fixed("^").value(a.city).fixed("^");
        value(a.state).fixed("^");
        formats::appendZip(out_, a.zipCode);
        return *this;
    }
    // The carriage return ends the segment.
    void end() { out_.push_back('\r'); }

private:
    std::string& out_;
};

// MSH-7 is the build time to the minute; MSH-10 holds the control ID to the millisecond, so
// messages built in the same minute still differ.
void appendMsh(std::string& out, const LocalDateTime& builtAt, const LocalDateTime& controlId) {
    Segment(out)
        .fixed("MSH|^~\\&|QZM|PMS|HL7Service|ROR Irar|")
        .timeStamp(builtAt, false)
        .fixed("||ADT^A28|")
        .timeStamp(controlId, true)
        .fixed("|P|2.3.1|")
        .end();
}

void appendPid(std::string& out, const DemographicsRows& rows) {
    const PersonRow& p = rows.patient;
    Segment s(out);
    s.fixed("PID|1||").value(rows.requestedChart).fixed("^^^^PATACCT^OFFICE||").name(p);
    s.fixed("||").date(p.dateOfBirth).fixed("|");
    s.value(codes::sexOrUnknownWhenNull(p.sexIsNull, p.sex)).fixed("|||").address(p.address);
    s.fixed("||");
    // An empty phone leaves the whole field empty. GT1 differs: it always writes its component
    // prefix, and appendPhone adds at least one "^".
    if (!p.phone1.empty())
        s.fixed("^PRN^PH^^^").phone(p.phone1);
    s.fixed("|");
    if (!p.phone2.empty())
        s.fixed("^WPN^PH^^^").phone(p.phone2);
    s.fixed("||").value(codes::maritalStatus(rows.maritalStatus)).fixed("||");
    s.value(rows.requestedChart).fixed("|").digits(p.socialSecurityNumber).fixed("||||").end();
}

void appendGt1(std::string& out, const DemographicsRows& rows) {
    const PersonRow& g = rows.guarantor;
    const EmployerRow& e = rows.guarantorEmployer;
    Segment s(out);
    s.fixed("GT1|||").name(g).fixed("^^||").address(g.address);
    s.fixed("|^^^^^").phone(g.phone1).fixed("|^^^^^").phone(g.phone2).fixed("|");
    s.date(g.dateOfBirth).fixed("|").value(codes::sexOrUnknownWhenNull(g.sexIsNull, g.sex));
    s.fixed("|H|")
        .fixed(codes::guarantorRelationship(g.found, g.chartNumber, rows.patient.chartNumber))
        .fixed("|");
    s.digits(g.socialSecurityNumber).fixed("||||").value(e.name).fixed("|").address(e.address);
    s.fixed("|^^^^^").phone(e.phone).fixed("|").fixed(codes::employmentStatus(g.employmentStatus));
    s.fixed("||").end();
}

void appendIn1(std::string& out, const InsuranceSlot& slot, char setId) {
    // A one-character view of the parameter setId, valid for the whole function. It is written
    // both as IN1-1 and again later in the segment.
    const std::string_view n(&setId, 1);
    const CarrierRow& c = slot.carrier;
    const PersonRow& insured = slot.insured;
    Segment s(out);
    s.fixed("IN1|").fixed(n).fixed("||").value(c.code).fixed("|").value(c.name).fixed("|");
    s.address(c.address).fixed("||^^^^^").carrierPhone(c.phone).value(c.extension).fixed("|");
    s.value(slot.groupNumber).fixed("|||").value(slot.insuredEmployer.name).fixed("|");
    s.date(slot.startDate).fixed("|").date(slot.endDate).fixed("||");
    s.fixed(codes::planType(c.type)).fixed("|").name(insured).fixed("|");
    s.fixed(codes::insuredRelationship(slot.relationship)).fixed("|");
    s.date(insured.dateOfBirth).fixed("|").address(insured.address).fixed("|||").fixed(n);
    s.fixed("|||||||||").fixed(codes::workersCompensationFlag(c.type)).fixed("|||||");
    s.value(slot.policyNumber)
        .fixed("||||||")
        .fixed(codes::employmentStatus(insured.employmentStatus));
    // Unlike PID and GT1, the insured's sex falls back to "U" when the text is empty, not when a
    // null flag is set.
    s.fixed("|").value(codes::sexOrUnknownWhenEmpty(insured.sex)).fixed("|");
    s.address(slot.insuredEmployer.address).end();
}

} // namespace

void appendDemographicsMessage(std::string& out, const DemographicsRows& rows,
                               const LocalDateTime& builtAt, const LocalDateTime& controlId) {
    appendMsh(out, builtAt, controlId);
    appendPid(out, rows);
    appendGt1(out, rows);
    // Slot n gets set ID '1'+n, so set IDs follow slot positions: if slots 1 and 3 are filled, the
    // output is IN1|1 and IN1|3, with no IN1|2.
    for (int n = 0; n < 3; ++n) {
        if (!rows.slots[n].carrierCode.empty())
            appendIn1(out, rows.slots[n], static_cast<char>('1' + n));
    }
}

} // namespace quillory
