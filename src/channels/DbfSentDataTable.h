#pragma once

#include "channels/SentDataTable.h"

#include <memory>
#include <mutex>
#include <string>

namespace quillory {

namespace dbase {
class Table;
}

// The sent-data table "ZAVPatData.dbf" beside the settings file, open in shared mode.
class DbfSentDataTable : public SentDataTable {
public:
    // Opens the table; throws quillory::Error when it is missing or damaged.
    explicit DbfSentDataTable(std::string path);
    ~DbfSentDataTable() override;

    static std::string pathBeside(const std::string& settingsPath);

    bool isEmpty() override;
    std::optional<std::string> find(const std::string& chart) override;
    // One batch of memo replacements and one batch of appends (see dbase::Table); then the blocks
    // of replaced messages are given back once they are more than half the memo file.
    void storeAll(const std::vector<SentMessage>& sent) override;
    void clear() override { clearSentData(); }

    // Empties the table for good (exclusive open, delete all, pack, shared again), so that the
    // next cycle is a first run. Throws when another program holds the table, or when it cannot
    // be opened again; the next use then tries once more.
    void clearSentData();

private:
    void open();
    dbase::Table& table();

    std::string path_;
    std::mutex mutex_;
    std::unique_ptr<dbase::Table> table_;
    int chartField_ = -1, dataField_ = -1;
};

} // namespace quillory
