// Damaged, cut-short and foreign files are refused with a text that names the file and the fault;
// none of them may crash the reader or make it read past its buffers.
#include "ads_test_support.h"
#include "core/Endian.h"
#include "core/Error.h"
#include "platform/ads/AdtTable.h"

#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quillory::ads {
namespace {
using namespace test;

// Writes value as size little-endian bytes at offset at; at + size must lie within bytes.
void putLe(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    writeLe(bytes.data() + at, value, size);
}

// Chart Number C8 at 5, Note memo at 13, Born date at 22; record length 26.
void writeGoodTable(const std::string& path) {
    // As the offsets below use it, this gives a 400-byte header, three 200-byte descriptors ending
    // at 1000, then two 26-byte records, 1052 bytes in all.
    writeTable(path,
               {{"Chart Number", FieldType::Character, 8},
                {"Note", FieldType::Memo},
                {"Born", FieldType::Date}},
               {{text("AB001"), text("first note"), Value::ofDate(1980, 5, 17)},
                {text("AB002"), text("second"), Value::null()}});
}

// Returns the Error's text, or a marker when nothing was thrown, so a case that opens without
// complaint fails its find instead of passing; other exceptions escape.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// Descriptors are 200 bytes apart, so these are the first and the third. For example, moving Chart
// Number's 8 bytes to offset 20 makes it end at 28, past the 26-byte record.
constexpr std::size_t kField0 = 400; // descriptor of "Chart Number"
constexpr std::size_t kField2 = 800; // descriptor of "Born"

TEST(AdsBadFiles, DamagedTablesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(std::string& table, std::string& memo)> damage;
        const char* fragment;
    };
    // The header words each case overwrites are those its name labels: the field count at 0x166,
    // the record length at 0x24, the start of the records at 0x20 and the record count at 0x18. So
    // 21 fields put the descriptors' end at 400 + 21 * 200 = 4600, past the 1052-byte file.
    const std::vector<Case> cases = {
        {"empty file", [](std::string& t, std::string&) { t.clear(); }, "not an Advantage table"},
        {"bad signature", [](std::string& t, std::string&) { t[0] = 'X'; },
         "not an Advantage table"},
        {"header cut short", [](std::string& t, std::string&) { t.resize(200); },
         "header is cut short"},
        {"records cut short", [](std::string& t, std::string&) { t.pop_back(); }, "cut short"},
        {"descriptors cut short", [](std::string& t, std::string&) { t.resize(700); },
         "descriptors lie outside the file"},
        {"no fields", [](std::string& t, std::string&) { putLe(t, 0x166, 0, 2); }, "no fields"},
        {"absurd field count", [](std::string& t, std::string&) { putLe(t, 0x166, 0xFFFF, 2); },
         "field count 65535"},
        {"descriptors past the end", [](std::string& t, std::string&) { putLe(t, 0x166, 21, 2); },
         "descriptors lie outside the file"},
        {"record length 0", [](std::string& t, std::string&) { putLe(t, 0x24, 0, 4); },
         "record length 0"},
        {"huge record length", [](std::string& t, std::string&) { putLe(t, 0x24, ~0u, 4); },
         "record length 4294967295"},
        {"first record inside the descriptors",
         [](std::string& t, std::string&) { putLe(t, 0x20, 100, 4); }, "overlaps"},
        {"first record past the end", [](std::string& t, std::string&) { putLe(t, 0x20, ~0u, 4); },
         "cut short"},
        {"huge record count", [](std::string& t, std::string&) { putLe(t, 0x18, ~0u, 4); },
         "header lists 4294967295 records"},
        {"field past the record",
         [](std::string& t, std::string&) { putLe(t, kField0 + 131, 20, 4); },
         "\"Chart Number\" lies outside the record"},
        {"field in the record prefix",
         [](std::string& t, std::string&) { putLe(t, kField0 + 131, 2, 4); },
         "\"Chart Number\" lies outside the record"},
        {"huge field offset", [](std::string& t, std::string&) { putLe(t, kField0 + 131, ~0u, 4); },
         "\"Chart Number\" lies outside the record"},
        {"field of length 0", [](std::string& t, std::string&) { putLe(t, kField0 + 135, 0, 2); },
         "\"Chart Number\" lies outside the record"},
        {"date field too short",
         [](std::string& t, std::string&) { putLe(t, kField2 + 135, 2, 2); },
         "\"Born\" of type date is too short"},
        {"unknown type", [](std::string& t, std::string&) { putLe(t, kField2 + 129, 99, 2); },
         "field \"Born\" has an unknown type 99"},
        {"encrypted",
         [](std::string& t, std::string&) {
             // Scrambles bytes 400 to 999, the three descriptors, and leaves the header as it was.
             for (std::size_t i = 400; i < 1000; ++i)
                 t[i] = char(t[i] ^ 0x9C);
         },
         "is an encrypted table and cannot be read"},
        {"memo file missing", [](std::string&, std::string& m) { m = "(none)"; }, "memo file"},
        {"memo block size 0", [](std::string&, std::string& m) { putLe(m, 4, 0, 4); },
         "block size of 0"},
        {"memo header cut short", [](std::string&, std::string& m) { m.resize(5); },
         "memo file header is cut short"},
    };
    TempFolder folder;
    const std::string good = folder.file("good.adt");
    writeGoodTable(good);
    const std::string table = readBytes(good);
    const std::string memo = readBytes(folder.file("good.adm"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string t = table;
        std::string m = memo;
        c.damage(t, m);
        const std::string path = folder.file("bad.adt");
        writeBytes(path, t);
        // bad.adt and bad.adm are rewritten for every case, so the memo must always be written or
        // removed here; otherwise one case's damaged memo would be read by the next.
        if (m == "(none)")
            ::unlink(folder.file("bad.adm").c_str());
        else
            writeBytes(folder.file("bad.adm"), m);
        // Constructing the table alone must detect each fault; the object is discarded at once.
        const std::string error = errorOf([&] { AdtTable{path}; });
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // The fragment bad.ad matches both bad.adt and bad.adm, so the text may name either file,
        // whichever holds the fault.
        EXPECT_NE(error.find("bad.ad"), std::string::npos) << error;
    }
}

// A missing path and a folder each get an exact text that begins with the path.
TEST(AdsBadFiles, MissingOrForeignPathsAreRefused) {
    TempFolder folder;
    EXPECT_EQ(errorOf([&] { AdtTable{folder.file("none.adt")}; }),
              folder.file("none.adt") + " does not exist.");
    EXPECT_EQ(errorOf([&] { AdtTable{folder.path()}; }), folder.path() + " is not a file.");
}

// A memo pointer far past the memo file, with an absurd length, must fail only when that one value
// is asked for.
TEST(AdsBadFiles, DamagedMemoPointerFailsOnlyThatValue) {
    TempFolder folder;
    const std::string path = folder.file("t.adt");
    writeGoodTable(path);
    std::string bytes = readBytes(path);
    // The second record starts at 400 for the header + 3 * 200 for the descriptors + 26 for the
    // first record = 1026; its memo field is 13 bytes into it.
    const std::size_t record2 = 400 + 3 * 200 + 26;
    putLe(bytes, record2 + 13, 0x7FFFFFFF, 4); // block far past the end of the memo file
    putLe(bytes, record2 + 17, 0xFFFFFFFF, 4); // and a 4 GiB length
    writeBytes(path, bytes);

    const AdtTable table(path);
    Record record;
    // Reading the record and its null flag succeed; only fetching the memo's value throws, and the
    // error names index 1 as record 2.
    ASSERT_TRUE(table.read(1, record));
    EXPECT_EQ(record.text(0), "AB002");
    EXPECT_FALSE(record.isNull(1));
    const std::string error = errorOf([&] { record.value(1); });
    EXPECT_NE(error.find("past the end of the memo file"), std::string::npos) << error;
    EXPECT_NE(error.find("record 2"), std::string::npos) << error;
    // The other record's memo still reads, so the failure stayed with that one value.
    ASSERT_TRUE(table.read(0, record));
    EXPECT_EQ(record.text(1), "first note");
}

TEST(AdsBadFiles, FileCutShortWhileOpenThrowsOnRead) {
    TempFolder folder;
    const std::string path = folder.file("t.adt");
    writeGoodTable(path);
    const AdtTable table(path);
    // Cuts the file to 400 + 600 + 10 = 1010 bytes, ten bytes into the first record, after the
    // table has read its header.
    ASSERT_EQ(::truncate(path.c_str(), 400 + 3 * 200 + 10), 0);

    Record record;
    const std::string error = errorOf([&] { table.read(1, record); });
    EXPECT_NE(error.find("was cut short while it was open"), std::string::npos) << error;
    std::vector<std::uint32_t> slots;
    // A search throws too, rather than reading the records that were cut short.
    EXPECT_THROW(table.find(0, "AB001", false, slots), Error);
    EXPECT_THROW(table.read(2, record), Error); // past the slots the header listed
}

} // namespace
} // namespace quillory::ads
