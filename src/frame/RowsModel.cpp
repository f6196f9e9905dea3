#include "RowsModel.h"

namespace zefamo {

namespace {
constexpr int kRowRole = Qt::UserRole + 1;
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || role != kRowRole)
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> RowsModel::roleNames() const
{
    return {{kRowRole, QByteArrayLiteral("entry")}};
}

void RowsModel::setRows(const QVariantList &rows)
{
    const int before = count();
    const int after = int(rows.size());
    const int common = std::min(before, after);
    for (int i = 0; i < common; ++i) {
        if (m_rows.at(i) != rows.at(i)) {
            m_rows[i] = rows.at(i);
            Q_EMIT dataChanged(index(i), index(i), {kRowRole});
        }
    }
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        for (int i = before; i < after; ++i)
            m_rows.append(rows.at(i));
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows.erase(m_rows.begin() + after, m_rows.end());
        endRemoveRows();
    }
    if (after != before)
        Q_EMIT countChanged();
}

} // namespace zefamo
