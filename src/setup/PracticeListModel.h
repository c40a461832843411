#pragma once

#include "setup/PracticeList.h"

#include <QAbstractTableModel>
#include <vector>

namespace quillory::setup {

// The practice list for the practice combo: two titled columns, "DataSet Name" and
// "Data Path", decoded from Windows-1252 for display only. The bytes stay in practice().
class PracticeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, DataPathColumn, ColumnCount };

    explicit PracticeListModel(std::vector<Practice> practices, QObject* parent = nullptr);

    const Practice& practice(int row) const { return practices_.at(std::size_t(row)); }
    const std::vector<Practice>& practices() const { return practices_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<Practice> practices_;
};

// Medisoft's bytes as the user should read them. A byte that Windows-1252 leaves undefined is
// shown as the Latin-1 character of the same number rather than hiding the text.
QString displayText(const std::string& bytes);

} // namespace quillory::setup
