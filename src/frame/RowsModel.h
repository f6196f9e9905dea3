#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zefamo {

// The rows of a list, each a map (the records stay JSON inside the screen that made them). A
// delegate reads a row whole as `modelData` (or `model.entry`), and each of the named keys the
// model was given as a role of its own (`model.title`). New rows replace the old ones in place: a
// row that changed is updated, rows are added or removed at the end, and nothing is reset, so the
// view keeps its position, its current row and the keyboard focus.
class RowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows come from a screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RowsModel(QByteArrayList roles = {}, QObject *parent = nullptr);
    // Rows that follow `owner`: read from `rows` when first asked for, and again each time `owner`
    // emits `signal`.
    template <typename Owner, typename Sender>
    RowsModel(Owner *owner, void (Sender::*signal)(), std::function<QVariantList()> rows,
              QByteArrayList roles = {})
        : RowsModel(std::move(roles), owner)
    {
        m_source = std::move(rows);
        connect(owner, signal, this, [this] { refresh(); });
    }

    // Rows read from `rows` when first asked for, which never change.
    RowsModel(std::function<QVariantList()> rows, QByteArrayList roles) : RowsModel(std::move(roles))
    {
        m_source = std::move(rows);
    }

    int count() const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The row at `row` whole, empty when there is none.
    Q_INVOKABLE QVariantMap get(int row) const;
    QVariantList rows() const;

    void setRows(const QVariantList &rows);
    // Reads the rows again from where they follow.
    void refresh();

    // Called a turn of the event loop after each model is made (the tests check every model with
    // QAbstractItemModelTester through it); nullptr for none.
    static void setOnCreated(std::function<void(RowsModel *)> hook);

Q_SIGNALS:
    void countChanged();

private:
    void fill() const;

    QByteArrayList m_roles;
    std::function<QVariantList()> m_source;
    mutable QVariantList m_rows;
    mutable bool m_filled = false;
};

} // namespace zefamo
