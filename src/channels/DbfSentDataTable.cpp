#include "channels/DbfSentDataTable.h"

#include "platform/dbase/LocalTables.h"
#include "platform/dbase/Table.h"
#include "platform/files/FileLookup.h"

#include <unordered_map>

namespace quillory {

DbfSentDataTable::DbfSentDataTable(std::string path) : path_(std::move(path)) {
    open();
}

DbfSentDataTable::~DbfSentDataTable() = default;

void DbfSentDataTable::open() {
    auto table = std::make_unique<dbase::Table>(path_, dbase::Access::Shared);
    chartField_ = table->requireField(dbase::kChartNumberField);
    dataField_ = table->requireField(dbase::kSentDataField);
    table_ = std::move(table);
}

// clearSentData() leaves no table when it cannot open it again (damaged, or held exclusively
// elsewhere); each later use tries again and reports why it fails.
dbase::Table& DbfSentDataTable::table() {
    if (!table_)
        open();
    return *table_;
}

std::string DbfSentDataTable::pathBeside(const std::string& settingsPath) {
    return platform::fileBeside(settingsPath, "ZAVPatData.dbf");
}

bool DbfSentDataTable::isEmpty() {
    const std::lock_guard lock(mutex_);
    bool empty = true;
    table().forEach([&empty](const dbase::Record&) {
        empty = false;
        return false;
    });
    return empty;
}

std::optional<std::string> DbfSentDataTable::find(const std::string& chart) {
    const std::lock_guard lock(mutex_);
    dbase::Table& sent = table();
    const auto number = sent.find(chartField_, chart);
    if (!number)
        return std::nullopt;
    return sent.read(*number).values.at(dataField_);
}

void DbfSentDataTable::storeAll(const std::vector<SentMessage>& sent) {
    const std::lock_guard lock(mutex_);
    std::vector<dbase::Table::MemoUpdate> updates;
    std::vector<std::vector<std::string>> added;
    std::unordered_map<std::string_view, std::size_t> addedAt; // chart -> index in added
    std::vector<std::string_view> charts;
    charts.reserve(sent.size());
    for (const SentMessage& s : sent)
        charts.push_back(s.chart);
    dbase::Table& sentData = table();
    const auto numbers = sentData.findAll(chartField_, charts);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const SentMessage& s = sent[i];
        if (const auto number = numbers[i]) {
            updates.push_back({*number, dataField_, s.message});
        } else if (const auto it = addedAt.find(s.chart); it != addedAt.end()) {
            added[it->second][dataField_] = s.message;
        } else {
            addedAt.emplace(s.chart, added.size());
            std::vector<std::string>& values = added.emplace_back(sentData.fields().size());
            values[chartField_] = s.chart;
            values[dataField_] = s.message;
        }
    }
    if (!updates.empty())
        sentData.replaceMemos(updates);
    if (!added.empty())
        sentData.appendAll(added);
    // Every chart sent again leaves its old message's blocks behind.
    try {
        sentData.reclaimMemoSpace();
    } catch (const std::exception&) {
        // The messages are stored; the space is given back at a later store.
    }
}

void DbfSentDataTable::clearSentData() {
    const std::lock_guard lock(mutex_);
    table(); // emptyForGood() needs one open
    dbase::emptyForGood(table_);
}

} // namespace quillory
