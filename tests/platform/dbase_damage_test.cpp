// Damaged tables are refused with a clear error, or their bad record is skipped and reported;
// nothing is read out of bounds, no file is cut and no record is overwritten.

#include "dbase_TestFiles.h"

#include "core/Error.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/Table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace quillory::dbase {
namespace {

using test::memoBytes;
using test::patchFile;
using test::readFile;
using test::TempFolder;

// A table of three records; record 1 has a memo of 2,000 bytes, the others short ones.
struct Files {
    Format format;
    std::string table, memo;

    // Reads the file anew on each call, so patches made since writing are seen. The header length
    // is the little-endian 16-bit value at offset 8; recordLength reads the one at offset 10.
    std::size_t headerLength() const { return test::le16(readFile(table), 8); }
    std::size_t recordLength() const { return test::le16(readFile(table), 10); }
    // Byte offset of record n. With a header of H and records of L bytes, record(3) is H + 3L: the
    // first byte past the three written records.
    std::size_t record(std::size_t n) const { return headerLength() + n * recordLength(); }
    // Where record n keeps its memo pointer: REQUEST of log.dbf, DATA of ZAVPatData.dbf.
    std::size_t memoPointer(std::size_t n) const {
        return record(n) + (format == Format::DBase4 ? 211 : 21);
    }
    // Block number held in record n's memo pointer. In DBase4 it is ten characters parsed as a
    // number, with leading spaces skipped by stoul. In VisualFoxPro it is a little-endian 32-bit
    // value in the first four bytes.
    std::uint32_t memoBlock(std::size_t n) const {
        const std::string bytes = readFile(table).substr(memoPointer(n), 10);
        return format == Format::DBase4 ? std::stoul(bytes) : test::le32(bytes, 0);
    }
    // 512 and 64 are the only block sizes the cases below accept without an error.
    std::size_t blockSize() const { return format == Format::DBase4 ? 512 : 64; }
};

// Record n of the test table, as written and as it must read back.
std::vector<std::string> recordValues(Format format, int n) {
    // Record 1's memo of 2,000 bytes is longer than one block in either format.
    const std::string memo = n == 1 ? memoBytes(2000, 1) : "MSH|" + std::to_string(n);
    if (format == Format::DBase4)
        return {"TCP", "a" + std::to_string(n), "b", memo, "ok", "2024-05-06 07:08:09"};
    return {"C" + std::to_string(n), memo};
}

// Creates the table, writes records 0 to 2 through a shared Table, and closes it on return, so
// nothing holds the files when a case damages them.
Files writeFiles(const TempFolder& folder, Format format) {
    Files files{format, folder.file("t.dbf"),
                folder.file(format == Format::DBase4 ? "t.dbt" : "t.fpt")};
    format == Format::DBase4 ? createLogTable(files.table) : createSentDataTable(files.table);
    Table table(files.table, Access::Shared);
    for (int i = 0; i < 3; ++i)
        table.append(recordValues(format, i));
    return files;
}

// For example, 9 gives the bytes 09 00 00 00.
std::string littleEndian32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// A damage applied to freshly written files, and what reading them must then do.
struct Case {
    const char* name;
    Format format;
    std::function<void(const Files&)> damage;
    // An empty string chooses the other path: the table opens and only damagedRecord is refused.
    const char* openError;  // part of the error text when opening must fail
    int damagedRecord = -1; // when the table opens: the one record that must be refused
};

const std::vector<Case>& cases() {
    using F = Format;
    // The header count sits at offset 4, the header length at 8 and the record length at 10. In
    // "count beyond the records", the count says 9 where 3 records are stored. In "last record cut
    // short", the file ends 3 bytes before record(3), leaving 2 whole records. DBase4 block sizes
    // are little-endian at memo offset 20, so "\0\4" is 1024. VisualFoxPro ones are big-endian at
    // offset 6, so "\2\0" is 512. "memo cut short" leaves record 2's memo block only 10 bytes.
    static const std::vector<Case> all = {
        {"too short", F::DBase4, [](const Files& f) { std::filesystem::resize_file(f.table, 20); },
         "too short"},
        {"unknown version", F::DBase4, [](const Files& f) { patchFile(f.table, 0, "\x05"); },
         "version byte 0x05"},
        {"dBASE III memo", F::DBase4, [](const Files& f) { patchFile(f.table, 0, "\x83"); },
         "dBASE III"},
        {"header longer than file", F::DBase4,
         [](const Files& f) { patchFile(f.table, 8, "\xFF\xFF"); }, "header length"},
        {"record length off by one", F::VisualFoxPro,
         [](const Files& f) { patchFile(f.table, 10, std::string(1, char(f.recordLength() + 1))); },
         "record length"},
        {"no end of field list", F::DBase4,
         [](const Files& f) { patchFile(f.table, 32 + logTableFields().size() * 32, "X"); },
         "field list"},
        {"unsupported field type", F::DBase4,
         [](const Files& f) { patchFile(f.table, 32 + 3 * 32 + 11, "N"); }, "type 'N'"},
        {"count beyond the records", F::DBase4,
         [](const Files& f) { patchFile(f.table, 4, littleEndian32(9)); }, "holds only 3"},
        {"last record cut short", F::VisualFoxPro,
         [](const Files& f) { std::filesystem::resize_file(f.table, f.record(3) - 3); },
         "holds only 2"},
        // Appending after the count would overwrite the records it lost.
        {"count made smaller", F::DBase4,
         [](const Files& f) { patchFile(f.table, 4, littleEndian32(1)); }, "holds 3"},
        {"count made 0", F::VisualFoxPro,
         [](const Files& f) { patchFile(f.table, 4, littleEndian32(0)); }, "holds 3"},
        {"one record uncounted and bytes after its end mark", F::DBase4,
         [](const Files& f) {
             // A count of 2 alone would leave a whole uncounted record, which the last test
             // accepts. The byte after the end mark makes the tail more than that, so opening is
             // refused.
             patchFile(f.table, 4, littleEndian32(2));
             patchFile(f.table, f.record(3) + 1, "x");
         },
         "holds 3"},
        {"memo file missing", F::VisualFoxPro,
         [](const Files& f) { std::filesystem::remove(f.memo); }, "is missing"},
        {"memo header cut short", F::DBase4,
         [](const Files& f) { std::filesystem::resize_file(f.memo, 100); }, "memo file header"},
        // Block sizes this program never writes; the memo pointers cannot be trusted.
        {"dBASE IV memo block size 0", F::DBase4,
         [](const Files& f) { patchFile(f.memo, 20, std::string("\0\0", 2)); },
         "memo block size 0 is not 512"},
        {"dBASE IV memo block size 1", F::DBase4,
         [](const Files& f) { patchFile(f.memo, 20, std::string("\1\0", 2)); },
         "memo block size 1 is not 512"},
        {"dBASE IV memo block size 65535", F::DBase4,
         [](const Files& f) { patchFile(f.memo, 20, "\xFF\xFF"); },
         "memo block size 65535 is not 512"},
        {"dBASE IV memo block size 1024", F::DBase4,
         [](const Files& f) { patchFile(f.memo, 20, std::string("\0\4", 2)); },
         "memo block size 1024 is not 512"},
        {"Visual FoxPro memo block size 0", F::VisualFoxPro,
         [](const Files& f) { patchFile(f.memo, 6, std::string("\0\0", 2)); },
         "memo block size 0 is not 64"},
        {"Visual FoxPro memo block size 1", F::VisualFoxPro,
         [](const Files& f) { patchFile(f.memo, 6, std::string("\0\1", 2)); },
         "memo block size 1 is not 64"},
        {"Visual FoxPro memo block size 65535", F::VisualFoxPro,
         [](const Files& f) { patchFile(f.memo, 6, "\xFF\xFF"); },
         "memo block size 65535 is not 64"},
        {"Visual FoxPro memo block size 512", F::VisualFoxPro,
         [](const Files& f) { patchFile(f.memo, 6, std::string("\2\0", 2)); },
         "memo block size 512 is not 64"},
        {"memo pointer past the memo file", F::DBase4,
         [](const Files& f) { patchFile(f.table, f.memoPointer(1), "     99999"); }, "", 1},
        {"memo pointer not a number", F::DBase4,
         [](const Files& f) { patchFile(f.table, f.memoPointer(1), "   12x    "); }, "", 1},
        {"memo pointer into the memo header", F::VisualFoxPro,
         [](const Files& f) { patchFile(f.table, f.memoPointer(1), littleEndian32(3)); }, "", 1},
        {"memo longer than its file", F::VisualFoxPro,
         [](const Files& f) {
             // Replaces the length that follows the start of record 1's memo block with a value
             // far larger than the memo file.
             patchFile(f.memo, f.memoBlock(1) * f.blockSize() + 4, "\x7F\xFF\xFF\xFF");
         },
         "", 1},
        {"memo block without its marker", F::DBase4,
         [](const Files& f) { patchFile(f.memo, f.memoBlock(1) * f.blockSize(), "AB"); }, "", 1},
        {"dBASE IV memo length below its header", F::DBase4,
         [](const Files& f) {
             // A length of 3 is shorter than the memo block's own header.
             patchFile(f.memo, f.memoBlock(1) * f.blockSize() + 4, littleEndian32(3));
         },
         "", 1},
        {"memo cut short", F::DBase4,
         [](const Files& f) { std::filesystem::resize_file(f.memo, f.memoBlock(2) * 512 + 10); },
         "", 2},
        {"bad deletion flag", F::VisualFoxPro,
         [](const Files& f) { patchFile(f.table, f.record(1), std::string(1, '\0')); }, "", 1},
    };
    return all;
}

// For each case: fresh files, the damage, then a snapshot of both files. After that, either
// opening fails with the expected text, or the table opens and only the damaged record is refused.
// Either way, neither file may change by a byte.
TEST(DbaseDamage, IsRefusedOrSkippedAndNeverRepaired) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const Files files = writeFiles(folder, c.format);
        c.damage(files);
        const std::string before = readFile(files.table), memoBefore = readFile(files.memo);

        // A non-empty openError means opening must fail.
        if (*c.openError) {
            try {
                Table table(files.table, Access::Shared);
                ADD_FAILURE() << "opened";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(c.openError), std::string::npos) << e.what();
                // folder.file("") is the scratch folder's path, so the message must name a file
                // inside it.
                EXPECT_NE(std::string(e.what()).find(folder.file("")), std::string::npos)
                    << "names no file: " << e.what();
            }
        } else {
            Table table(files.table, Access::Shared);
            // A direct read of the damaged record throws, while forEach below skips it.
            EXPECT_THROW(table.read(c.damagedRecord), Error);
            std::vector<std::uint32_t> seen;
            const std::vector<std::string> damaged =
                table.forEach([&](const Record& r) { return seen.push_back(r.number), true; });
            std::vector<std::uint32_t> intact = {0, 1, 2};
            // Record numbers 0 to 2 without the damaged one; for example, damagedRecord 1 leaves
            // {0, 2}.
            intact.erase(intact.begin() + c.damagedRecord);
            EXPECT_EQ(seen, intact);
            ASSERT_EQ(damaged.size(), 1u);
            EXPECT_NE(damaged[0].find("record " + std::to_string(c.damagedRecord)),
                      std::string::npos)
                << damaged[0];
        }
        EXPECT_EQ(readFile(files.table), before);
        EXPECT_EQ(readFile(files.memo), memoBefore);
    }
}

// A count made smaller while the table is open is caught before the next write, and nothing is
// written: neither the record nor its memo.
TEST(DbaseDamage, CountMadeSmallerWhileOpenRefusesEveryWrite) {
    // The table is opened while its count is 3, and then the file's count is patched to 1
    // underneath it.
    for (Format format : {Format::DBase4, Format::VisualFoxPro}) {
        SCOPED_TRACE(format == Format::DBase4 ? "dBASE IV" : "Visual FoxPro");
        TempFolder folder;
        const Files files = writeFiles(folder, format);
        Table table(files.table, Access::Shared);
        ASSERT_EQ(table.recordCount(), 3u);
        patchFile(files.table, 4, littleEndian32(1));
        const std::string tableBefore = readFile(files.table), memoBefore = readFile(files.memo);

        EXPECT_THROW(table.append(recordValues(format, 3)), Error);
        // Record 0 is still inside the patched count, yet replacing its memo is refused as well. 3
        // and 1 are the memo field's index in each format.
        EXPECT_THROW(table.replaceMemo(0, format == Format::DBase4 ? 3 : 1, "new"), Error);
        EXPECT_EQ(readFile(files.table), tableBefore);
        EXPECT_EQ(readFile(files.memo), memoBefore);
    }
}

// A memo file's next-free block pointing back into used memos (damaged, or written by another
// program) must not make new memos overwrite them: every older record keeps its exact values.
TEST(DbaseDamage, NextFreeMemoBlockInsideUsedMemosOverwritesNothing) {
    // A value written as the memo file's next-free block, computed from the freshly written files.
    struct MemoCase {
        const char* name;
        std::function<std::uint32_t(const Files&)> nextFree;
    };
    const std::vector<MemoCase> memoCases = {
        {"set to 1", [](const Files&) { return 1u; }},
        {"at the first memo", [](const Files& f) { return f.memoBlock(0); }},
        {"inside the long memo", [](const Files& f) { return f.memoBlock(1) + 1; }},
    };
    for (Format format : {Format::DBase4, Format::VisualFoxPro}) {
        for (const MemoCase& c : memoCases) {
            SCOPED_TRACE(std::string(format == Format::DBase4 ? "dBASE IV, " : "Visual FoxPro, ") +
                         c.name);
            TempFolder folder;
            const Files files = writeFiles(folder, format);
            // The VisualFoxPro memo header is big-endian, so the bytes are reversed; for example,
            // 1 becomes 00 00 00 01.
            std::string block = littleEndian32(c.nextFree(files));
            if (format == Format::VisualFoxPro) // its memo header is big-endian
                block = std::string(block.rbegin(), block.rend());
            patchFile(files.memo, 0, block);

            // Index of the memo field in a record of each format.
            const int memo = format == Format::DBase4 ? 3 : 1;
            std::vector<std::string> added = recordValues(format, 3);
            added[memo] = memoBytes(5000, 7);
            {
                Table table(files.table, Access::Shared);
                // Both the replaced memo and the appended one need new blocks. If they were put
                // where the patched next-free value points, they would land on memos still in use.
                table.replaceMemo(2, memo, memoBytes(3000, 8));
                // append returns the new record's number, 3 after records 0 to 2.
                EXPECT_EQ(table.append(added), 3u);
            }
            Table table(files.table, Access::Shared);
            // Records 0 and 1 keep every value they were written with, the long memo of record 1
            // included.
            for (int n = 0; n < 2; ++n)
                EXPECT_EQ(table.read(n).values, recordValues(format, n)) << "record " << n;
            EXPECT_EQ(table.read(2).values[memo], memoBytes(3000, 8));
            EXPECT_EQ(table.read(3).values, added);
        }
    }
}

// Memos move down into unused space only when every memo is accounted for. With damage, the space
// stays used and no byte changes.
TEST(DbaseDamage, NoMemoMovesInADamagedTable) {
    // A way to damage the files, or nullptr for a whole table.
    struct DamageCase {
        const char* name;
        std::function<void(const Files&)> damage; // none: the table is whole
    };
    const DamageCase damageCases[] = {
        {"no damage", nullptr},
        {"two memos overlap",
         [](const Files& f) {
             // A text memo of 4 bytes inside record 1's, and record 2 pointing at it.
             patchFile(f.memo, (f.memoBlock(1) + 1) * f.blockSize(),
                       std::string("\0\0\0\1\0\0\0\4", 8));
             // The memo pointer in the VisualFoxPro table is little-endian, unlike the memo header
             // patched above.
             patchFile(f.table, f.memoPointer(2), littleEndian32(f.memoBlock(1) + 1));
         }},
        {"a memo pointer past the memo file",
         [](const Files& f) { patchFile(f.table, f.memoPointer(1), littleEndian32(99999)); }},
        {"a bad deletion flag",
         [](const Files& f) { patchFile(f.table, f.record(1), std::string(1, '\0')); }},
        // dbfread shows that record, so its memo must stay.
        {"a record that an append left uncounted",
         [](const Files& f) { patchFile(f.table, 4, littleEndian32(2)); }},
    };
    for (const DamageCase& c : damageCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const Files files = writeFiles(folder, Format::VisualFoxPro);
        {
            Table table(files.table, Access::Shared);
            // Twenty replacements of record 0's memo leave the earlier values' blocks unused.
            for (unsigned i = 0; i < 20; ++i) // the old values' blocks are unused
                table.replaceMemo(0, 1, memoBytes(3000, i));
        }
        if (c.damage)
            c.damage(files);
        const std::string before = readFile(files.table), memoBefore = readFile(files.memo);
        Table table(files.table, Access::Shared);
        // reclaimMemoSpace must report true only for the undamaged table.
        EXPECT_EQ(table.reclaimMemoSpace(), !c.damage);
        // For the damaged cases, both files must keep every byte; the whole table is checked by
        // its return value alone.
        if (c.damage) {
            EXPECT_EQ(readFile(files.table), before);
            EXPECT_EQ(readFile(files.memo), memoBefore);
        }
    }
}

// An append that died after writing its record but before counting it leaves bytes past the
// counted records: one whole record, with its end mark or without it. They are ignored, kept until
// the next append, and then overwritten.
TEST(DbaseDamage, UncountedTailIsIgnoredAndOverwrittenByTheNextAppend) {
    for (Format format : {Format::DBase4, Format::VisualFoxPro}) {
        for (bool endMark : {true, false}) {
            SCOPED_TRACE(endMark ? "with the end mark" : "without the end mark");
            TempFolder folder;
            const Files files = writeFiles(folder, format);
            // With the count at 2, record 2's bytes stay in the file past the counted records.
            patchFile(files.table, 4, littleEndian32(2));
            if (!endMark)
                std::filesystem::resize_file(files.table, files.record(3));
            const auto size = std::filesystem::file_size(files.table);

            Table table(files.table, Access::Shared);
            EXPECT_EQ(table.recordCount(), 2u);
            EXPECT_THROW(table.read(2), Error);
            // Opening neither cuts off nor repairs the uncounted tail.
            EXPECT_EQ(std::filesystem::file_size(files.table), size);

            const bool log = format == Format::DBase4;
            table.append(log ? std::vector<std::string>{"NEW", "", "", "memo", "", ""}
                             : std::vector<std::string>{"NEW", "memo"});
            EXPECT_EQ(table.recordCount(), 3u);
            EXPECT_EQ(table.read(2).values[0], "NEW");
            // Three records and one end-mark byte: the new record took the place of the uncounted
            // one rather than going after it.
            EXPECT_EQ(std::filesystem::file_size(files.table), files.record(3) + 1);
            // The counted records 0 and 1 are untouched by the append.
            for (int n = 0; n < 2; ++n)
                EXPECT_EQ(table.read(n).values, recordValues(format, n)) << "record " << n;
        }
    }
}

} // namespace
} // namespace quillory::dbase
