// Character fields as the decoder reads them: blanks padding the value are dropped, a field of
// zeros is null, and nothing else is touched, whatever the field's length.
#include "platform/ads/FieldDecoder.h"

#include <gtest/gtest.h>

namespace quillory::ads {
namespace {

TEST(AdsFieldDecoder, CharacterFieldsLoseOnlyTheirPadding) {
    struct Case {
        std::string stored; // the whole field
        std::string chars;
        bool null;
    };
    const std::string zeros(20, '\0');
    const std::vector<Case> cases = {
        {std::string(20, ' '), "", false},
        {"A" + std::string(19, ' '), "A", false},
        {"ABCDEFGHIJKL" + std::string(8, ' '), "ABCDEFGHIJKL", false},
        {"ABCDEFGHIJK" + std::string(9, ' '), "ABCDEFGHIJK", false},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", false},
        {"A       B" + std::string(11, ' '), "A       B", false},
        {" A" + std::string(18, ' '), " A", false},
        {"A" + std::string(19, '\0'), "A" + std::string(19, '\0'), false},
        {std::string(19, '\0') + "A", std::string(19, '\0') + "A", false},
        {zeros, "", true},
        {std::string(12, '\0') + std::string(8, ' '), "", false},
        {"AB     ", "AB", false}, // shorter than eight bytes
        {"ABCDEFG", "ABCDEFG", false},
        {std::string(7, '\0'), "", true},
    };
    for (const FieldType type : {FieldType::Character, FieldType::CiCharacter}) {
        for (const Case& c : cases) {
            const FieldDef field{"F", type, 0, std::uint16_t(c.stored.size()), 0};
            EXPECT_EQ(decode::chars(field, c.stored.data()), c.chars) << '"' << c.stored << '"';
            EXPECT_EQ(decode::isNull(field, c.stored.data()), c.null) << '"' << c.stored << '"';
        }
    }
}

} // namespace
} // namespace quillory::ads
