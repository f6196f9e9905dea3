/*
 * Keeps a cached copy of a list and turns a replacement of it into row-by-row change signals. Rows
 * load lazily: the reading methods go through fill(), which calls the source once, while refresh()
 * calls the source again and hands the result to setRows() for comparison by position. A model
 * without a source starts empty and gets its rows through setRows().
 */
#include "RowsModel.h"

namespace zefamo {

namespace {
std::function<void(RowsModel *)> &onCreated()
{
    static std::function<void(RowsModel *)> hook;
    return hook;
}
constexpr int kEntryRole = Qt::UserRole + 1;
constexpr int kModelDataRole = Qt::UserRole + 2;
constexpr int kFirstNamedRole = Qt::UserRole + 3;
} // namespace

RowsModel::RowsModel(QByteArrayList roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
    // A model is often a member of its screen, made before the screen is whole: it is handed out
    // once everything around it is built.
    if (onCreated())
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The hook may have been cleared since this call was queued, so it is looked up
                // again. A model destroyed before its turn gets no call.
                if (onCreated())
                    onCreated()(this);
            },
            Qt::QueuedConnection);
}

void RowsModel::setOnCreated(std::function<void(RowsModel *)> hook)
{
    onCreated() = std::move(hook);
}

void RowsModel::fill() const
{
    // Asked for before the first change: the rows as they are now, with nobody yet told of others.
    if (m_filled)
        return;
    // Set before the source runs, so a source that asks this model for its rows gets an empty list
    // instead of endless recursion.
    m_filled = true;
    if (m_source)
        m_rows = m_source();
}

int RowsModel::count() const
{
    fill();
    return int(m_rows.size());
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const QVariant &row = m_rows.at(index.row());
    if (role == kEntryRole || role == kModelDataRole)
        return row;
    const int named = role - kFirstNamedRole;
    if (named < 0 || named >= m_roles.size())
        return {};
    return row.toMap().value(QString::fromLatin1(m_roles.at(named)));
}

QHash<int, QByteArray> RowsModel::roleNames() const
{
    QHash<int, QByteArray> names{{kEntryRole, QByteArrayLiteral("entry")},
                                 {kModelDataRole, QByteArrayLiteral("modelData")}};
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(kFirstNamedRole + i, m_roles.at(i));
    return names;
}

QVariantMap RowsModel::get(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return m_rows.at(row).toMap();
}

QVariantList RowsModel::rows() const
{
    fill();
    return m_rows;
}

void RowsModel::refresh()
{
    if (m_source)
        setRows(m_source());
}

void RowsModel::setRows(const QVariantList &rows)
{
    // Marks the model filled even when nobody has read it yet; otherwise the next read would
    // overwrite these rows from the source.
    fill();
    const int before = int(m_rows.size());
    const int after = int(rows.size());
    const int common = std::min(before, after);
    for (int i = 0; i < common; ++i) {
        // Rows pair up by position: putting a new row in front of [a, b] updates both and appends
        // b as the third.
        if (m_rows.at(i) != rows.at(i)) {
            m_rows[i] = rows.at(i);
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    if (after > before) {
        // Bounds are inclusive: growing from 3 to 5 rows announces 3 to 4.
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
