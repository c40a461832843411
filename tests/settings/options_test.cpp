#include "settings/Options.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

// The channels start only for these names, written exactly so; each closed setting is read back
// as it was written.
TEST(Options, ClosedValuesReadAsWrittenAndNothingElse) {
    const std::pair<std::string_view, TransferType> types[] = {
        {"Network", TransferType::Network}, {"Serial", TransferType::Serial},
        {"TCP", TransferType::Tcp},         {"tcp", TransferType::None},
        {"Network ", TransferType::None},   {"", TransferType::None}};
    for (const auto& [text, type] : types)
        EXPECT_EQ(parseTransferType(text), type) << text;
    for (TransferType type : {TransferType::Network, TransferType::Serial, TransferType::Tcp})
        EXPECT_EQ(parseTransferType(transferTypeText(type)), type);
    EXPECT_EQ(transferTypeText(TransferType::None), "");

    // An unset or unknown CasePullBy reads one way for messages and the other for Setup.
    const struct {
        std::string_view text;
        CasePullBy forMessages, forSetup;
    } pulls[] = {
        {"CaseByCaseNum", CasePullBy::CaseNumber, CasePullBy::CaseNumber},
        {"CaseByDateMod", CasePullBy::DateModified, CasePullBy::DateModified},
        {"", CasePullBy::DateModified, CasePullBy::CaseNumber},
        {"casebycasenum", CasePullBy::DateModified, CasePullBy::CaseNumber},
    };
    for (const auto& c : pulls) {
        EXPECT_EQ(casePullByForMessages(c.text), c.forMessages) << c.text;
        EXPECT_EQ(casePullByForSetup(c.text), c.forSetup) << c.text;
    }
}

} // namespace
} // namespace quillory
