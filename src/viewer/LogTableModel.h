#pragma once

#include "log/TransferLogRows.h"

#include <QAbstractTableModel>
#include <optional>
#include <vector>

namespace quillory {

// The transfer log as the viewer's read-only grid shows it: Transport Type, Receive Port,
// Response Port, Result and Request, led by Time when the log has LOGTIME. Rows are read from
// the file only when the grid draws them.
class LogTableModel : public QAbstractTableModel {
public:
    explicit LogTableModel(TransferLogRows& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Shows these rows instead; the Time column follows whether their log has LOGTIME.
    void showRows(TransferLogRows rows);

    // A column's width in characters of the grid's font.
    int widthInCharacters(int column) const;
    // The widest text a column of fixed form shows (the time), to measure it by.
    std::optional<QString> widestText(int column) const;
    // The row's whole request, as stored.
    std::string request(int row) const;

private:
    struct Column;
    void chooseColumns();
    TransferLogRows& rows_;
    std::vector<const Column*> columns_;
};

} // namespace quillory
