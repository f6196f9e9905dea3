#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

class ChatConversationPage;

// Finding in a conversation (Ctrl+F): the messages held that contain the words asked (in their
// text, their attachment's name or their sender), from the newest match to the oldest, and older
// pages fetched when the student asks to look further back.
class ConversationSearch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of a conversation")
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY resultChanged)
    // The message shown as the current match, and its row; -1 without one.
    Q_PROPERTY(double currentId READ currentId NOTIFY resultChanged)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY resultChanged)
    // «۲ از ۵», «یافت نشد», or empty before anything is asked.
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultChanged)
    // Whether older messages may hold more matches (an older page exists).
    Q_PROPERTY(bool canSearchOlder READ canSearchOlder NOTIFY canSearchOlderChanged)
public:
    explicit ConversationSearch(ChatConversationPage &page);

    bool active() const { return m_active; }
    void setActive(bool active);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int matchCount() const { return int(m_matches.size()); }
    double currentId() const;
    int currentRow() const;
    QString resultText() const;
    bool canSearchOlder() const;

    // The next older match; past the oldest held, the newest again.
    Q_INVOKABLE void older();
    // The next newer match; past the newest, the oldest again.
    Q_INVOKABLE void newer();
    // Fetches the older page and keeps the current match.
    Q_INVOKABLE void searchOlder();

Q_SIGNALS:
    void activeChanged();
    void queryChanged();
    void resultChanged();
    void canSearchOlderChanged();
    // The view brings the current match into sight.
    void currentMatchShown();

private:
    // Finds again in what is held, keeping the current match when it still matches.
    void refind(bool fromNewest);
    bool matches(int row, const QString &folded) const;

    ChatConversationPage &m_page;
    bool m_active = false;
    QString m_query;
    // Message ids of the matches, oldest first.
    QList<double> m_matches;
    int m_current = -1;
    bool m_asked = false;
    bool m_lookingBack = false;
    // The oldest match held when the student asked to look further back (-1 for none).
    double m_lookingBackFrom = -1;
};

} // namespace zefamo
