#include "channels/ResultFileName.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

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
        {"   ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resultFileName(c.chart), c.name) << c.chart;
}

TEST(ResultFileName, NamesThatAWindowsShareTakesForOneFileShareAKey) {
    EXPECT_EQ(sameFileKey("abc.HL7"), sameFileKey("ABC.HL7"));
    EXPECT_EQ(sameFileKey("M\u00FCLZO000.HL7"), sameFileKey("M\u00DCLZO000.HL7"));
    EXPECT_NE(sameFileKey("M\u00DCLZO000.HL7"), sameFileKey("M\u00C4LZO000.HL7"));
}

} // namespace
} // namespace quillory
