// The practice queries on a small folder of writer-made tables, and how connections and queries
// report what goes wrong.
#include "ads_test_support.h"
#include "core/Error.h"
#include "platform/ads/AdtTable.h"
#include "platform/ads/Connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace quillory::ads {
namespace {
using namespace test;
using Rows = std::vector<std::string>;

// Lower bound for the date filters. A row stamped exactly at this second is kept by >=: AAAA0001
// at 15:30:45 passes, but AAAA0002 at 15:30:44.999 does not.
const std::string kPull = "2011-10-18 15:30:45";

class AdsSql : public ::testing::Test {
protected:
    void SetUp() override {
        // Chart numbers and patient types differ only in letter case in slots 6 and 7 ("aaaa0007",
        // "patient"), so the queries can check that equality and ordering are case-sensitive.
        const std::vector<FieldSpec> patient = {{"Chart Number", FieldType::Character, 8},
                                                {"Patient Type", FieldType::Character, 10},
                                                {"Date Modified", FieldType::Timestamp}};
        // Six flags mark slot 5 (AAAA0006) as deleted. A correct query never returns it, even
        // though its type is 'Patient' and its date is after kPull.
        writeTable(folder.file("MWPAT.ADT"), patient,
                   {{text("AAAA0001"), text("Patient"), stamp(2011, 10, 18, 15, 30, 45)},
                    {text("AAAA0002"), text("Patient"), stamp(2011, 10, 18, 15, 30, 44, 999)},
                    {text("AAAA0003"), text("Guarantor"), stamp(2011, 10, 19, 8, 0, 0)},
                    {text("AAAA0004"), text("Patient"), stamp(2011, 10, 20, 9, 0, 0)},
                    {text("AAAA0005"), text("Patient"), stamp(2011, 10, 20, 10, 0, 0, 500)},
                    {text("AAAA0006"), text("Patient"), stamp(2012, 1, 1, 0, 0, 0)},
                    {text("aaaa0007"), text("Patient"), stamp(2010, 1, 1, 0, 0, 0)},
                    {text("AAAA0008"), text("patient"), stamp(2012, 1, 1, 0, 0, 0)}},
                   {false, false, false, false, false, true});
        // Slot 4 (AAAA0009) is deleted. AAAA0004 has two cases, so DISTINCT has something to
        // collapse. AAAA0002's description is null, to show how a null memo reads.
        writeTable(
            folder.file("mwcas.adt"),
            {{"Chart Number", FieldType::Character, 8},
             {"Case Number", FieldType::Integer},
             {"Date Modified", FieldType::Timestamp},
             {"Description", FieldType::Memo}},
            {{text("AAAA0004"), Value::ofInteger(3), stamp(2011, 10, 22, 0, 0, 0), text("c")},
             {text("AAAA0003"), Value::ofInteger(1), stamp(2011, 10, 18, 15, 30, 45), text("a")},
             {text("AAAA0004"), Value::ofInteger(2), stamp(2011, 10, 21, 0, 0, 0), text("b")},
             {text("AAAA0002"), Value::ofInteger(1), stamp(2011, 10, 18, 15, 30, 44),
              Value::null()},
             {text("AAAA0009"), Value::ofInteger(1), stamp(2012, 1, 1, 0, 0, 0), text("x")}},
            {false, false, false, false, true});
        // Three rows in no date order, so ORDER BY "Date Modified" DESC has to reorder them. The
        // same file is the base for the damaged copy below.
        writeTable(folder.file("RGNPDS.adt"),
                   {{"Product Version", FieldType::Character, 12},
                    {"Date Modified", FieldType::Timestamp}},
                   {{text("15.0"), stamp(2009, 5, 1, 12, 0, 0)},
                    {text("15.5"), stamp(2010, 2, 3, 4, 5, 6)},
                    {text("14.0"), stamp(2008, 1, 1, 0, 0, 0)}});
        // The damaged table goes under its own name, so the good RGNPDS stays readable beside it
        // in the same folder.
        std::string damaged = readBytes(folder.file("RGNPDS.adt"));
        damaged[400 + 129] = 99; // unknown type of the first field
        writeBytes(folder.file("MWBAD.ADT"), damaged);
        writeBytes(folder.file("mwddf.add"), "dictionary");
        // The connection is opened through the dictionary path rather than the folder, so table
        // names resolve in the folder that holds the dictionary.
        connection.connect(folder.file("mwddf.add"), "User", "secret");
    }

    // Opens a fresh Query for each call and collects the named column as text, one entry per row,
    // in the order the rows come.
    Rows column(const std::string& sql, const std::string& name) {
        Rows rows;
        Query query(connection);
        for (query.open(sql); !query.eof(); query.next())
            rows.push_back(query.text(name));
        return rows;
    }

    // Returns the message of the Error thrown by open. If nothing is thrown it returns "(no
    // error)", so a missing failure shows as a mismatch and not as an escaped exception.
    std::string errorOf(const std::string& sql) {
        try {
            Query(connection).open(sql);
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }

    TempFolder folder;
    Connection connection;
};

TEST_F(AdsSql, ChartSelectionStatements) {
    // Guarantor, the deleted AAAA0006 and AAAA0008 ('patient') drop out. "aaaa0007" sorts last
    // because lower-case letters come after upper-case in the default binary order.
    EXPECT_EQ(column("SELECT \"Chart Number\" FROM MWPAT WHERE \"Patient Type\" = 'Patient' "
                     "ORDER BY \"Chart Number\"",
                     "Chart Number"),
              (Rows{"AAAA0001", "AAAA0002", "AAAA0004", "AAAA0005", "aaaa0007"}));
    // AAAA0003 is kept at exactly kPull and AAAA0004 twice (21st and 22nd), collapsed by DISTINCT.
    // AAAA0002 at 15:30:44 and the deleted AAAA0009 are left out.
    EXPECT_EQ(column("SELECT DISTINCT \"Chart Number\" FROM mwcas WHERE (\"Date Modified\" >= '" +
                         kPull + "') ORDER BY \"Chart Number\"",
                     "Chart Number"),
              (Rows{"AAAA0003", "AAAA0004"}));
    // Patients since kPull are AAAA0001, AAAA0004 and AAAA0005 (AAAA0002 misses by 1 ms, aaaa0007
    // is from 2010). NOT IN {AAAA0003, AAAA0004} then removes AAAA0004.
    EXPECT_EQ(column("SELECT \"Chart Number\" FROM mwpat WHERE \"Patient Type\" = 'Patient' AND "
                     "\"Date Modified\" >= '" +
                         kPull +
                         "' AND \"Chart Number\" NOT IN (SELECT DISTINCT \"Chart Number\" FROM "
                         "mwcas WHERE \"Date Modified\" >= '" +
                         kPull + "') ORDER BY \"Chart Number\"",
                     "Chart Number"),
              (Rows{"AAAA0001", "AAAA0005"}));
}

// Columns are found by name in any case ("description"). A null memo reads as empty text, which
// gives the double space before " null". Timestamps with no milliseconds show no fraction.
TEST_F(AdsSql, SelectStarInColumnOrder) {
    Rows rows;
    Query query(connection);
    for (query.open("SELECT * FROM MWCAS ORDER BY \"Chart Number\", \"Case Number\""); !query.eof();
         query.next())
        rows.push_back(query.text("Chart Number") + " " + query.text("Case Number") + " " +
                       query.text("Date Modified") + " " + query.text("description") +
                       (query.isNull("Description") ? " null" : ""));
    EXPECT_EQ(rows,
              (Rows{"AAAA0002 1 2011-10-18 15:30:44  null", "AAAA0003 1 2011-10-18 15:30:45 a",
                    "AAAA0004 2 2011-10-21 00:00:00 b", "AAAA0004 3 2011-10-22 00:00:00 c"}));

    EXPECT_EQ(column("SELECT * FROM RGNPDS ORDER BY \"Date Modified\" DESC", "Product Version"),
              (Rows{"15.5", "15.0", "14.0"}));
}

// The index lookup must still follow SQL: binary comparison by default ('aaaa0004' finds nothing),
// no deleted rows, and a NOCASE collation that widens the match.
TEST_F(AdsSql, EqualityUsesTheKeyIndexAndKeepsSqlSemantics) {
    const std::string lookup = "SELECT \"Chart Number\" FROM mwpat WHERE \"Chart Number\" = ";
    EXPECT_EQ(column(lookup + "'AAAA0004'", "Chart Number"), (Rows{"AAAA0004"}));
    EXPECT_EQ(column(lookup + "'aaaa0004'", "Chart Number"), (Rows{}));
    EXPECT_EQ(column(lookup + "'AAAA0006'", "Chart Number"), (Rows{})); // deleted
    EXPECT_EQ(column(lookup + "'aaaa0004' COLLATE NOCASE", "Chart Number"), (Rows{"AAAA0004"}));
    EXPECT_EQ(column("SELECT \"Case Number\" FROM mwcas WHERE \"Case Number\" = 2", "Case Number"),
              (Rows{"2"}));

    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text. The check ties the equality to the
    // plan the virtual table reports as index 1.
    sqlite3_stmt* plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(connection.sql(), ("EXPLAIN QUERY PLAN " + lookup + "'x'").c_str(),
                                 -1, &plan, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(plan), SQLITE_ROW);
    const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    sqlite3_finalize(plan);
    EXPECT_NE(detail.find("VIRTUAL TABLE INDEX 1:"), std::string::npos) << detail;
}

// A lower bound on a date is checked during the scan; the rows must be the ones SQLite picks from
// a copy of the table in a table of its own, with the same column types.
TEST_F(AdsSql, DateLowerBoundsGiveTheRowsOfAPlainSqliteTable) {
    // Besides the exact bound, the list has more fraction digits, a trailing blank, partial dates,
    // empty and non-date text, numbers, NULL and collations. Each must be handled the same way as
    // the plain SQLite copy handles it.
    const std::string bounds[] = {"'" + kPull + "'",
                                  "'2011-10-18 15:30:44.999'",
                                  "'2011-10-18 15:30:44.9990'",
                                  "'2011-10-18 15:30:45 '",
                                  "'2011-10-20'",
                                  "'2011'",
                                  "''",
                                  "'x'",
                                  "2011",
                                  "2011.5",
                                  "NULL",
                                  "'2011-10-18 15:30:45' COLLATE NOCASE",
                                  "'2011-10-18 15:30:45' COLLATE RTRIM"};
    // The copy is filled through the virtual table itself, so deleted rows are already gone. The
    // comparison then tests only how each bound filters.
    for (const std::string table : {"mwpat", "mwcas"}) {
        ASSERT_EQ(
            sqlite3_exec(connection.sql(),
                         ("CREATE TEMP TABLE copy_" + table + " AS SELECT * FROM " + table).c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        // With > and kPull, AAAA0001 (stamped exactly at kPull) must drop out, while >= keeps it.
        for (const char* op : {">=", ">"}) {
            for (const std::string& bound : bounds) {
                const std::string where =
                    std::string(" WHERE \"Date Modified\" ") + op + " " + bound + " ORDER BY r";
                SCOPED_TRACE(table + where);
                // Joining chart and date into r puts both results in one order through ORDER BY r,
                // whatever order each side scans in. A wrongly decoded date also shows up in r.
                const std::string select =
                    "SELECT \"Chart Number\" || ' ' || \"Date Modified\" AS r FROM ";
                EXPECT_EQ(column(select + table + where, "r"),
                          column(select + "temp.copy_" + table + where, "r"));
            }
        }
    }

    // The plan string carries ">=", which shows the lower bound was handed to the virtual table
    // and was not left for SQLite to check afterwards.
    sqlite3_stmt* plan = nullptr;
    const std::string sql =
        "EXPLAIN QUERY PLAN SELECT * FROM mwcas WHERE \"Date Modified\" >= '" + kPull + "'";
    ASSERT_EQ(sqlite3_prepare_v2(connection.sql(), sql.c_str(), -1, &plan, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(plan), SQLITE_ROW);
    const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    sqlite3_finalize(plan);
    EXPECT_NE(detail.find("VIRTUAL TABLE INDEX -3:>="), std::string::npos) << detail;
}

TEST_F(AdsSql, ErrorsSayWhatIsWrong) {
    // Messages must match exactly, with the name as the query spelled it.
    EXPECT_EQ(errorOf("SELECT * FROM mwnone"), "no such table: mwnone");
    EXPECT_EQ(errorOf("SELECT \"No Such\" FROM mwpat"), "no such column: No Such");
    // The message is searched rather than compared, because only the file name, field name and
    // type number it must contain are fixed here.
    const std::string damaged = errorOf("SELECT * FROM mwbad");
    EXPECT_NE(damaged.find("MWBAD.ADT: field \"Product Version\" has an unknown type 99"),
              std::string::npos)
        << damaged;
    // The damaged table did not keep the others from being created.
    EXPECT_EQ(column("SELECT COUNT(*) AS n FROM rgnpds", "n"), (Rows{"3"}));
}

// Row 0 holds one value of every field type and row 1 holds nulls. Here rowid is the slot number.
TEST_F(AdsSql, ValuesOfEveryTypeAsSqlSeesThem) {
    Value time;
    time.kind = Value::Kind::Time;
    time.dateTime = {1899, 12, 30, 7, 8, 9, 0};
    // Two bytes, one of them zero, so a blob cut short at the first zero byte would fail.
    Value blob = text(std::string("\0\1", 2));
    blob.kind = Value::Kind::Bytes;
    writeTable(folder.file("types.adt"),
               {{"c", FieldType::Character, 4},
                {"ci", FieldType::CiCharacter, 4},
                {"l", FieldType::Logical},
                {"d", FieldType::Date},
                {"t", FieldType::Time},
                {"ts", FieldType::Timestamp},
                {"i", FieldType::Integer},
                {"n0", FieldType::Numeric, 5},
                {"n2", FieldType::Numeric, 6, 2},
                {"dbl", FieldType::Double},
                {"m", FieldType::Money},
                {"b", FieldType::Binary}},
               {{text("x"), text("Ab"), Value::ofLogical(false), Value::ofDate(2011, 1, 2), time,
                 stamp(2011, 1, 2, 3, 4, 5, 6), Value::ofInteger(-3), Value::ofInteger(12),
                 Value::ofReal(1.5), Value::ofReal(0.25), Value::ofReal(2.5), blob},
                std::vector<Value>(12, Value::null())});
    // The expected typeof and text for each column: logical reads as "F", numeric with no decimals
    // as integer, numeric with decimals and money as real.
    struct Case {
        const char* column;
        const char* type;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"c", "text", "x"},        {"ci", "text", "Ab"},
        {"l", "text", "F"},        {"d", "text", "2011-01-02"},
        {"t", "text", "07:08:09"}, {"ts", "text", "2011-01-02 03:04:05.006"},
        {"i", "integer", "-3"},    {"n0", "integer", "12"},
        {"n2", "real", "1.5"},     {"dbl", "real", "0.25"},
        {"m", "real", "2.5"},      {"b", "blob", std::string("\0\1", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const std::string col = std::string("\"") + c.column + "\"";
        // One query checks the type and value of row 0 and, through a subquery, that row 1 gives
        // SQL null for the same column.
        const std::string sql =
            "SELECT typeof(" + col + ") AS type, " + col + " AS value, typeof((SELECT " + col +
            " FROM types WHERE rowid = 1)) AS nulltype FROM types WHERE rowid = 0";
        Query query(connection);
        query.open(sql);
        ASSERT_FALSE(query.eof());
        EXPECT_EQ(query.text("type"), c.type);
        EXPECT_EQ(query.text("value"), c.value);
        EXPECT_EQ(query.text("nulltype"), "null");
    }
    // Case-insensitive character fields compare as the engine's do.
    EXPECT_EQ(column("SELECT c FROM types WHERE ci = 'AB'", "c"), (Rows{"x"}));
}

// Covers a dictionary found under a different letter case, a bare folder with or without a
// trailing slash, and three failures that must leave the connection closed.
TEST(AdsConnection, ConnectsToDictionariesAndFolders) {
    TempFolder folder;
    writeTable(folder.file("MWPAT.ADT"), {{"Chart Number", FieldType::Character, 8}},
               {{text("A1")}});
    writeBytes(folder.file("MWDDF.ADD"), "");
    struct Case {
        std::string path;
        std::string error; // "" when the connection works
    };
    const std::vector<Case> cases = {
        {folder.file("mwddf.add"), ""}, // a dictionary copied from Windows in upper case
        {folder.path(), ""},
        {folder.path() + "/", ""},
        {folder.file("SharedData.add"),
         "The data dictionary " + folder.file("SharedData.add") + " does not exist."},
        {folder.file("nowhere"), "The data folder " + folder.file("nowhere") + " does not exist."},
        {"", "No data path is set."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Connection connection;
        try {
            connection.connect(c.path, "User", "any password");
            EXPECT_EQ(c.error, "");
            // The folder as given, with a trailing separator: on Windows "\\" or "/".
            const std::string& got = connection.folder();
            // Either form is accepted, so the check holds whichever separator the platform adds.
            EXPECT_TRUE(got == folder.path() + "/" || got == folder.file("")) << got;
            // With or without the extension and in any case, every name must give the same table
            // object as "MWPAT.ADT".
            for (const char* name : {"mwpat.adt", "MWPAT", "mwpat"})
                EXPECT_EQ(connection.table(name), connection.table("MWPAT.ADT")) << name;
            EXPECT_EQ(connection.table("mwpat")->slotCount(), 1u);
            EXPECT_THROW(connection.table("mwcas"), Error);
        } catch (const Error& e) {
            // A failure must give exactly the listed message. A case expected to work that throws
            // fails here, because its expected message is empty.
            EXPECT_EQ(e.what(), c.error);
            EXPECT_FALSE(connection.isConnected());
        }
    }
}

// sql() and table() throw before a connection exists. text() throws before open, for an unknown
// column, and once next() has passed the last row.
TEST(AdsConnection, QueriesNeedAConnectionAndAnOpenQuery) {
    Connection connection;
    EXPECT_THROW(connection.sql(), Error);
    EXPECT_THROW(connection.table("mwpat"), Error);
    TempFolder folder;
    connection.connect(folder.path());
    Query query(connection);
    EXPECT_THROW(query.text("x"), Error);
    query.open("SELECT 1 AS one");
    EXPECT_TRUE(query.isOpen());
    EXPECT_EQ(query.text("ONE"), "1");
    EXPECT_THROW(query.text("two"), Error);
    query.next();
    EXPECT_TRUE(query.eof());
    EXPECT_THROW(query.text("one"), Error);
    query.close();
    EXPECT_FALSE(query.isOpen());
}

} // namespace
} // namespace quillory::ads
