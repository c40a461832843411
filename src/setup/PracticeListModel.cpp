/*
 * Presents the practice rows as a flat two-column Qt table. Each cell is decoded for display when
 * asked for, while the stored bytes stay untouched in the model.
 */
#include "setup/PracticeListModel.h"

#include "core/Windows1252.h"
#include "setup/SetupTexts.h"

namespace quillory::setup {

QString displayText(const std::string& bytes) {
    return QString::fromStdString(windows1252ToUtf8ForDisplay(bytes));
}

PracticeListModel::PracticeListModel(std::vector<Practice> practices, QObject* parent)
    : QAbstractTableModel(parent), practices_(std::move(practices)) {}

int PracticeListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows, which keeps the model a flat table rather than a tree.
    return parent.isValid() ? 0 : int(practices_.size());
}

int PracticeListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PracticeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Practice& row = practice(index.row());
    // Any column other than the name column shows the data path.
    return displayText(index.column() == NameColumn ? row.name : row.dataPath);
}

QVariant PracticeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Every horizontal section but the name column gets the data path caption; vertical headers
    // have no text.
    return QString::fromLatin1(section == NameColumn ? texts::kPracticeColumnName
                                                     : texts::kPracticeColumnDataPath);
}

} // namespace quillory::setup
