#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zefamo {

// The one table of the client's keys. Every shortcut is registered from it (a Shortcut's
// sequences, or a key handler's test), and the shortcuts list (F1) is drawn from it, so that the
// list never says what the keys do not do.
class Shortcuts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Each { group, keys (as shown), description }, in the order of the list.
    Q_PROPERTY(QVariantList table READ table CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    struct Entry
    {
        // The name the code registers it by; empty for keys the controls themselves handle
        // (Tab, the arrows, Enter), which the list shows for completeness.
        QString id;
        // Portable key sequences ("Ctrl+F"), or for unnamed keys how they are written.
        QStringList keys;
        QString description;
        // 0 everywhere, 1 in a conversation.
        int group = 0;
        // How the list writes the keys, where not one by one.
        QStringList shown = {};
    };

    static Shortcuts *create(QQmlEngine *, QJSEngine *);
    static Shortcuts &instance();
    static const QList<Entry> &entries();

    QVariantList table() const;
    QVariantMap texts() const;
    // The key sequences registered under `id`; empty (and a warning) for an unknown id.
    Q_INVOKABLE QVariantList keys(const QString &id) const;
    // Whether a key press is one of `id`'s sequences (for keys a control's handler takes).
    Q_INVOKABLE bool matches(const QString &id, int key, int modifiers) const;
    // Opens the list of shortcuts (from a menu).
    Q_INVOKABLE void showList() { Q_EMIT listRequested(); }

Q_SIGNALS:
    void listRequested();

private:
    // One for the process: QML reaches it through create().
    Shortcuts() = default;
};

} // namespace zefamo
