/*
 * Table-driven tests pin down three chart helpers. resultFileName turns a chart into a file name
 * ending in .HL7, or refuses with nullopt. sameFileKey gives an equal key to names the tests treat
 * as one file on a Windows share. holdsOnlyMessagesOf decides whether a file's HL7 text carries
 * messages of one chart and no other. The second test passes resultFileName's output straight to
 * sameFileKey, so it also depends on resultFileName accepting every chart byte that test lists.
 */
#include "channels/ResultFileName.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

// Each case is a raw chart and the name expected, or nullopt where none may be made. Blanks around
// the chart are trimmed, and single bytes are read as Windows-1252 and written out as UTF-8. Path
// parts, a separator, a control byte, an embedded NUL, characters Windows refuses in names, device
// names, a trailing dot and an empty result each give nullopt. A dot inside the name is kept, as
// in A.B.HL7.
TEST(ResultFileName, NamesAFileOnLinuxAndWindowsAlikeOrNothing) {
    const struct {
        std::string chart;
        std::optional<std::string> name;
    } cases[] = {
        {"SMIJA000", "SMIJA000.HL7"},
        {"  SMIJA000 \t", "SMIJA000.HL7"},
        {"M\xDCLZO000", "M\u00DCLZO000.HL7"},
        {"M\xC4LZO000", "M\u00C4LZO000.HL7"},
        {"\x80\x9F", "\u20AC\u0178.HL7"},
        {"A.B", "A.B.HL7"},
        {"M\x81LZO000", std::nullopt}, // undefined in Windows-1252
        {"M\x9DLZO000", std::nullopt},
        {"../EVIL", std::nullopt},
        {"A\\B", std::nullopt},
        {"A\x01"
         "B",
         std::nullopt},
        {std::string("A\0B", 3), std::nullopt},
        {"A:B", std::nullopt},
        {"A*B", std::nullopt},
        {"A?B", std::nullopt},
        {"A<B>", std::nullopt},
        {"A|B", std::nullopt},
        {"A\"B", std::nullopt},
        {"con", std::nullopt},
        {"LPT1", std::nullopt},
        {"COM10", "COM10.HL7"},
        {"CONJO000", "CONJO000.HL7"},
        {"..", std::nullopt},
        // Device names: before the first dot, trailing blanks dropped, in any case.
        {"PRN", std::nullopt},
        {"Aux", std::nullopt},
        {"nul", std::nullopt},
        {"COM0", std::nullopt},
        {"com9", std::nullopt},
        {"LPT0", std::nullopt},
        {"lpt9", std::nullopt},
        {"COM\xB9", std::nullopt}, // superscript 1, 2, 3
        {"com\xB2", std::nullopt},
        {"LPT\xB3", std::nullopt},
        {"AUX.1", std::nullopt},
        {"NUL.HL7", std::nullopt},
        {"con.a.b", std::nullopt},
        {"CON .TXT", std::nullopt},
        {"lpt\xB9.X", std::nullopt},
        {"COM\xBC", "COM\u00BC.HL7"}, // one quarter is no digit
        {"COM", "COM.HL7"},
        {"LPT", "LPT.HL7"},
        {"NULL", "NULL.HL7"},
        {"COM1X", "COM1X.HL7"},
        {"CON X.1", "CON X.1.HL7"},
        {"X.CON", "X.CON.HL7"},
        {".CON", ".CON.HL7"},
        // A dot at the end, after the blanks are trimmed.
        {"SMIJA000.", std::nullopt},
        {"SMIJA000. ", std::nullopt},
        {"SMI.JA000", "SMI.JA000.HL7"},
        {".", std::nullopt},
        {"   ", std::nullopt},
    };
    // The chart is streamed with any failure so the failing row can be told apart; its bytes print
    // raw.
    for (const auto& c : cases)
        EXPECT_EQ(resultFileName(c.chart), c.name) << c.chart;
}

// Keys are only compared for equality, so these tests fix which names collide, not what a key
// looks like.
TEST(ResultFileName, NamesThatAWindowsShareTakesForOneFileShareAKey) {
    EXPECT_EQ(sameFileKey("abc.HL7"), sameFileKey("ABC.HL7"));
    EXPECT_EQ(sameFileKey("M\u00FCLZO000.HL7"), sameFileKey("M\u00DCLZO000.HL7"));
    // Case is folded, but two different accented capitals must keep different keys.
    EXPECT_NE(sameFileKey("M\u00DCLZO000.HL7"), sameFileKey("M\u00C4LZO000.HL7"));
    // Charts as Medisoft stores them, in Windows-1252: the capitals outside Latin-1 too.
    const struct {
        const char* a;
        const char* b;
        bool oneFile;
    } charts[] = {
        {"\x8A", "\x9A", true},   {"\x8C", "\x9C", true},  {"\x8E", "\x9E", true},
        {"\x9F", "\xFF", true},   {"\xC0", "\xE0", true},  {"\xDE", "\xFE", true},
        {"\xD7", "\xF7", false},  {"\xDF", "\xFF", false}, {"\x8A", "\x8E", false},
        {"Z\xC9", "z\xE9", true},
    };
    // Each chart is dereferenced from resultFileName without a check, so every byte in the table
    // must be one that resultFileName accepts. Rows marked false must stay apart, although some of
    // them sit 0x20 apart like a case pair.
    for (const auto& c : charts)
        EXPECT_EQ(sameFileKey(*resultFileName(c.a)) == sameFileKey(*resultFileName(c.b)), c.oneFile)
            << c.a << " " << c.b;
}

// A waiting result file may be replaced only when every message in it is of the chart that would
// replace it.
TEST(ResultFileName, AFileHoldsOnlyAChartsMessagesWhenEveryPatientIdIsThatChart) {
    // Builds one message of MSH, PID and GT1 segments, each ended by CR, with the chart in the
    // first component of PID-3.
    const auto message = [](const std::string& patientId) {
        return "MSH|^~\\&|QZM|PMS|||\rPID|1||" + patientId +
               "^^^^PATACCT^OFFICE||DOE^JANE\r"
               "GT1|||DOE^JANE\r";
    };
    const struct {
        const char* name;
        std::string content, chart;
        bool only;
    } cases[] = {
        {"its own message", message("BROWN01"), "BROWN01", true},
        {"two of its own", message("BROWN01") + message("BROWN01"), "BROWN01", true},
        {"nothing", "", "BROWN01", true},
        {"another chart's", message("ALLAN000"), "BROWN01", false},
        {"a first run's file", message("BROWN01") + message("ALLAN000"), "BROWN01", false},
        {"a leading blank", message(" BROWN01"), "BROWN01", false},
        {"another case", message("brown01"), "BROWN01", false},
        {"a longer chart", message("BROWN012"), "BROWN01", false},
        {"escaped", message("A\\S\\B"), "A^B", true},
        {"not a message", "some text\r", "BROWN01", false},
        {"no patient", "MSH|^~\\&|QZM|\r", "BROWN01", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holdsOnlyMessagesOf(c.content, c.chart), c.only) << c.name;
}

} // namespace
} // namespace quillory
