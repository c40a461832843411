/*
 * Reads Medisoft's practice list from the root data folder through an ADS connection and looks a
 * practice up by its data path; the two functions share only the Practice rows.
 */
#include "setup/PracticeList.h"

#include "platform/ads/AdtTable.h"
#include "platform/ads/Connection.h"
#include "platform/files/FileLookup.h"
#include "practice/MedisoftSchema.h"

namespace quillory::setup {

std::vector<Practice> readPracticeList(const std::string& rootDataPath) {
    ads::Connection connection;
    connection.connect(platform::withTrailingSeparator(rootDataPath));
    // Both field numbers are looked up once, before the loop, and reused for every row.
    const std::shared_ptr<ads::AdtTable> table = connection.table("mwdblist.adt");
    const int name = table->requireField(schema::field::dataSetName);
    const int dataPath = table->requireField(schema::field::dataPath);
    std::vector<Practice> practices;
    ads::Record record;
    for (std::uint32_t slot = 0; slot < table->slotCount(); ++slot) {
        // Slots for which read reports false add no entry.
        if (table->read(slot, record))
            practices.push_back(
                {std::string(record.chars(name)), std::string(record.chars(dataPath))});
    }
    return practices;
}

int findPracticeByDataPath(const std::vector<Practice>& practices, std::string_view dataPath) {
    for (std::size_t i = 0; i < practices.size(); ++i) {
        // Comparison is exact byte for byte; with duplicate paths the first row wins.
        if (practices[i].dataPath == dataPath)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace quillory::setup
