/*
 * Checks escaping end to end. It builds a message from a practice whose stored values hold every
 * delimiter, the escape character and line breaks, then has an independent HL7 parser read chosen
 * fields back. The Python helper prints each field's value hex-encoded, one per line, which
 * fromHex decodes. Each decoded value must equal the bytes originally stored, so an escape that
 * the builder writes but a standard reader undoes differently fails here.
 */
#include "practice/PracticeData.h"

#include "support/PracticeBuilder.h"
#include "support/TempFolder.h"
#include "support/linux/ShellCommand.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace quillory {
namespace {

using test::text;

// Every kind of byte that could break a field: the delimiters, the escape character, line
// breaks and Windows-1252 letters.
const char* const tricky[] = {"A|B",  "C^D",       "E&F",         "G~H",   "I\\J",    "K\rL",
                              "M\nN", "\xC9T\xE9", "\\F\\ a|^&~", "P^Q|R", "\\X0D\\", "Z&Y"};

// Reads two hex digits per byte; a trailing odd digit is ignored.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The fields at paths as python-hl7 reads them from message.
std::vector<std::string> parseFields(const std::string& message,
                                     const std::vector<std::string>& paths) {
    test::TempFolder folder;
    const std::string file = folder.file("message.hl7");
    // Written in binary so the '\r' between segments reaches the parser unchanged.
    std::ofstream(file, std::ios::binary) << message;
    std::string command =
        "/usr/bin/python3 " QUILLORY_TESTS_DIR "/practice/hl7_fields.py '" + file + "'";
    for (const std::string& path : paths)
        command += " " + path;
    const test::ShellOutput read = test::runShellCommand(command); // stderr goes to the test's
    const std::string& output = read.text;
    EXPECT_EQ(read.exitCode, 0) << output;
    std::vector<std::string> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Blank lines are skipped, so an empty field would shorten the list; the size check below
        // then fails rather than shifting values out of step.
        if (!line.empty())
            values.push_back(fromHex(line));
    }
    return values;
}

TEST(Hl7RoundTrip, IndependentParserReadsEveryStoredValueBack) {
    test::PracticeBuilder practice;
    practice.patient({{"Chart Number", text("CH|^&~\\")},
                      {"Last Name", text(tricky[0])},
                      {"First Name", text(tricky[1])},
                      {"Middle Initial", text("&")},
                      {"Street 1", text(tricky[2])},
                      {"Street 2", text(tricky[3])},
                      {"City", text(tricky[4])},
                      {"State", text("^|")},
                      {"Sex", text("~")},
                      {"Employer", text("E|1")},
                      {"Patient Type", text("Patient")}});
    practice.caseRow({{"Chart Number", text("CH|^&~\\")},
                      {"Guarantor", text("CH|^&~\\")},
                      {"Insurance Carrier #1", text("C^1")},
                      {"Insured #1", text("CH|^&~\\")},
                      {"Group Number #1", text(tricky[5])},
                      {"Policy Number #1", text(tricky[6])}});
    practice.employer(
        {{"Code", text("E|1")}, {"Name", text(tricky[7])}, {"Street 1", text(tricky[8])}});
    practice.carrier({{"Code", text("C^1")},
                      {"Name", text(tricky[9])},
                      {"Street 1", text(tricky[10])},
                      {"Extension", text(tricky[11])}});
    PracticeData builder(practice.write());
    const PracticeData::Built built = builder.buildMessage("CH|^&~\\");
    ASSERT_TRUE(built.ok()) << built.text;
    const std::string& message = built.text;

    // Paths are segment, field and component. Several stored values must come back in more than
    // one place: the chart number in PID-3 and PID-18; the patient's name in GT1 because the
    // patient is the guarantor; the employer's name and street in GT1 and IN1.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"PID.3.1", "CH|^&~\\"},  {"PID.5.1", tricky[0]},  {"PID.5.2", tricky[1]},
        {"PID.5.3", "&"},         {"PID.8.1", "~"},        {"PID.11.1", tricky[2]},
        {"PID.11.2", tricky[3]},  {"PID.11.3", tricky[4]}, {"PID.11.4", "^|"},
        {"PID.18.1", "CH|^&~\\"}, {"GT1.3.1", tricky[0]},  {"GT1.9.1", "~"},
        {"GT1.11.1", "18"},       {"GT1.16.1", tricky[7]}, {"GT1.17.1", tricky[8]},
        {"IN1.3.1", "C^1"},       {"IN1.4.1", tricky[9]},  {"IN1.5.1", tricky[10]},
        {"IN1.7.8", tricky[11]},  {"IN1.8.1", tricky[5]},  {"IN1.11.1", tricky[7]},
        {"IN1.16.2", tricky[1]},  {"IN1.36.1", tricky[6]}, {"IN1.43.1", "~"},
        {"IN1.44.1", tricky[8]},
    };
    std::vector<std::string> paths;
    for (const auto& [path, value] : expected)
        paths.push_back(path);
    const std::vector<std::string> parsed = parseFields(message, paths);
    // Compared as a count first, so the pairwise check below never indexes past the parsed values.
    ASSERT_EQ(parsed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(parsed[i], expected[i].second) << expected[i].first;
}

} // namespace
} // namespace quillory
