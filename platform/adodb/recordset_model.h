#pragma once
// A Qt item model over a static recordset: one row per record, one column
// per field, headers from the field names. It reads the recordset's row
// cache, never its cursor, and shows rows as a view fetches them
// (canFetchMore/fetchMore, a page at a time). Rows added, changed or
// deleted through the recordset, and a Requery or Close, reach the view as
// the model's own notices.
//
// Values read as their VB text (CStr), Null as no value. QtCore only.
#include "adodb/adodb_export.h"
#include "recordset.h"

#include <QAbstractTableModel>

namespace adodb {

class ADODB_EXPORT RecordsetModel final : public QAbstractTableModel, private RowObserver {
    Q_OBJECT
public:
    // The recordset must outlive the model or tell it when it goes (it does,
    // through RowObserver). A closed or forward-only recordset shows no rows.
    explicit RecordsetModel(Recordset& recordset, QObject* parent = nullptr);
    ~RecordsetModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void rowsAdded(long first, long count) override;
    void rowsChanged(long first, long count) override;
    void rowsAboutToBeDeleted(long first, long count) override;
    void rowsDeleted(long first, long count) override;
    void rowsAboutToBeReset() override;
    void rowsReset() override;
    void recordsetDestroyed() override;

    RowCache* cache() const;

    Recordset* m_recordset;
    int m_rows = 0;         // rows shown so far
    bool m_allShown = false;
    int m_removing = 0;     // rows of a removal under way
    bool m_changing = false;   // between the begin and the end of a change: no fetching inside it
};

}  // namespace adodb
