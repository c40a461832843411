/*
 * Serves transfer-log rows to a Qt table view. Columns are static descriptions, each naming one
 * string member of the log entry to show. chooseColumns() picks them again whenever the rows
 * change, and data() reads a row's entry through the rows object only when the view asks for it.
 */
#include "viewer/LogTableModel.h"

#include "report/LogText.h"

namespace quillory {

struct LogTableModel::Column {
    const char* title;
    int width; // in characters
    // A pointer to the entry's member, read in data() as entry.*value.
    std::string DbfTransferLog::Entry::*value;
    // When set, the column is measured by this text instead of by width.
    const char* widest = nullptr; // a column of fixed form
};

LogTableModel::LogTableModel(TransferLogRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {
    chooseColumns();
}

void LogTableModel::showRows(TransferLogRows rows) {
    beginResetModel();
    // Because rows_ is a reference, this assigns into the caller's own object. For the log viewer,
    // that is the rows Print uses. The reset brackets stop views from keeping indexes into the old
    // rows.
    rows_ = std::move(rows);
    chooseColumns();
    endResetModel();
}

void LogTableModel::chooseColumns() {
    // As wide as a day: the time wraps below it, so that Result shows whole beside it.
    static const Column time{"Time", 19, &DbfTransferLog::Entry::logTime, "0000-00-00"};
    static const Column columns[] = {
        {"Transport Type", 12, &DbfTransferLog::Entry::transferType},
        {"Receive Port", 25, &DbfTransferLog::Entry::receivePort},
        {"Response Port", 25, &DbfTransferLog::Entry::replyPort},
        {"Result", 40, &DbfTransferLog::Entry::result},
        {"Request", 40, &DbfTransferLog::Entry::request},
    };
    columns_.clear();
    // Time is column 0 when present, giving 6 columns instead of 5, so column numbers shift with
    // it.
    if (rows_.hasLogTime())
        columns_.push_back(&time);
    for (const Column& column : columns)
        columns_.push_back(&column);
}

int LogTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no item has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const auto& entry = rows_.at(std::size_t(index.row()));
    // Each drawn cell fetches its row's entry, then formats the chosen field for display with
    // logDisplayText().
    return logDisplayText(entry.*columns_[index.column()]->value);
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return QString::fromUtf8(columns_[section]->title);
}

int LogTableModel::widthInCharacters(int column) const {
    return columns_[column]->width;
}

std::optional<QString> LogTableModel::widestText(int column) const {
    if (!columns_[column]->widest)
        return std::nullopt;
    return QString::fromLatin1(columns_[column]->widest);
}

std::string LogTableModel::request(int row) const {
    return rows_.at(std::size_t(row)).request;
}

} // namespace quillory
