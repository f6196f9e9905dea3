#pragma once

#include "base/JsonText.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace zefamo {

// The messages of one conversation, ascending by "messageId", no two with the same id. Pages
// from the server are merged in place: new messages are inserted where they belong, a changed
// message is updated in its row, and nothing is removed or reset, so the list keeps its position,
// its current row and whatever a row is doing. Rows reach their delegate as `model.entry`.
class ChatMessages : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Messages belong to a conversation screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct Message
    {
        double id = 0;
        Json record;
    };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const std::vector<Message> &rows() const { return m_rows; }
    double firstId() const { return m_rows.front().id; }
    double lastId() const { return m_rows.back().id; }
    // Whether sender names are shown above other people's messages (class conversations).
    void setShowsSenders(bool shows) { m_showsSenders = shows; }

    // The id of a row, and the row of an id (-1 when not held), for a view that keeps its place.
    Q_INVOKABLE double idAt(int row) const
    {
        return row >= 0 && row < count() ? m_rows[std::size_t(row)].id : -1;
    }
    Q_INVOKABLE int rowOf(double id) const;

    // A page of the newest messages: a fetched message replaces a held one with the same id.
    void mergeNewest(const Json &items);
    // A page of older messages: a held message wins over a fetched one with the same id.
    void mergeOlder(const Json &items);
    // The newest page as it is now, over rows kept from an earlier run: a held row within the page's
    // range that the page no longer has goes (removed on the server), and when the page does not
    // reach the held rows at all they all go, so no gap is left between them.
    void settleKept(const Json &items);

    // The number form of a message's id, or nothing when it has none (such a message cannot be
    // placed or merged, and is left out).
    static std::optional<double> idOf(const Json &record);
    // The row a delegate reads: id, mine, sender, text, rtl, time; for a text with web addresses,
    // links (shown, address, confirm) and html (the text with them as links); for a file or voice
    // message, attachment (fileName, contentType, size, downloadPath, key).
    QVariantMap entry(const Message &message) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    void merge(const Json &items, bool fetchedWins);

    std::vector<Message> m_rows;
    bool m_showsSenders = false;
};

} // namespace zefamo
