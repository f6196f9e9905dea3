#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The rows of a list view, each a map its delegate reads as `model.entry` (the role `modelData`
// of a view does not follow a changed row). New rows replace the old
// ones in place: a row that changed is updated, rows are added or removed at the end, and nothing
// is reset, so the view keeps its position, its current row and the keyboard focus.
class RowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows come from a screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QVariantList &rows);

Q_SIGNALS:
    void countChanged();

private:
    QVariantList m_rows;
};

} // namespace zefamo
