/*
 * Keeps one unsent draft per conversation in two places: the text and the attachment's name in the
 * preferences store, the attachment's bytes in a file of the private drafts folder. Both are found
 * from the same hash, so a change to group() strands drafts already stored. The stored name is
 * what says an attachment exists: saving writes the bytes before the name, clearing removes the
 * name before the bytes, and loading ignores a file without a name.
 */
#include "ConversationDrafts.h"

#include "base/AppConfig.h"
#include "base/Logging.h"
#include "base/PrivateFiles.h"
#include "server/AppPreferences.h"
#include "server/Session.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QSettings>

namespace zefamo {

namespace {
const QString kText = QStringLiteral("/text");
const QString kName = QStringLiteral("/name");
} // namespace

QString ConversationDrafts::group(const QString &conversation)
{
    // A draft belongs to the student and the portal it was written for as well as to its
    // conversation: another account on this computer never finds it. A hash keeps whatever these
    // hold out of the store's key syntax and out of file names.
    const QString owner = AppConfig::apiBaseUrl() + u'\n' +
                          AppPreferences::store().value(Session::studentIdKey).toString() + u'\n' +
                          conversation;
    // The newlines keep the three parts from running together. 32 hex digits are the first 128
    // bits of the hash.
    return QStringLiteral("drafts_v1/") +
           QString::fromLatin1(
               QCryptographicHash::hash(owner.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QString ConversationDrafts::filePath(const QString &conversation)
{
    const QString folder = PrivateFiles::draftsFolder();
    if (folder.isEmpty())
        return {};
    // section() drops what precedes the first slash, so a key drafts_v1/3fa9… becomes the file
    // 3fa9….draft.
    return folder + u'/' + group(conversation).section(u'/', 1) + QStringLiteral(".draft");
}

ConversationDrafts::Draft ConversationDrafts::load(const QString &conversation)
{
    QSettings &store = AppPreferences::store();
    const QString key = group(conversation);
    Draft draft;
    draft.text = store.value(key + kText).toString();
    const QString name = store.value(key + kName).toString();
    if (name.isEmpty())
        return draft;
    QFile file(filePath(conversation));
    // An empty path gives size 0 and falls through to the clean-up below. The size is tested
    // before reading, to avoid loading a huge file, and again afterwards because the file may have
    // changed in between.
    if (file.size() > 0 && file.size() <= kMaxBytes && file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (!bytes.isEmpty() && bytes.size() <= kMaxBytes) {
            draft.bytes = std::move(bytes);
            draft.name = name;
            return draft;
        }
    }
    // The attachment is gone or damaged: the draft keeps its text only.
    qCWarning(lcChat) << "a draft's attachment could not be read and is dropped";
    clearPending(conversation);
    return draft;
}

void ConversationDrafts::saveText(const QString &conversation, const QString &text)
{
    QSettings &store = AppPreferences::store();
    const QString key = group(conversation) + kText;
    if (text.isEmpty())
        store.remove(key);
    else
        store.setValue(key, text);
}

bool ConversationDrafts::savePending(const QString &conversation, const QByteArray &bytes,
                                     const QString &name)
{
    const QString path = filePath(conversation);
    QSaveFile file(path);
    // QSaveFile replaces the target at commit(), so a failed write leaves no half-written file
    // there. The clearing below then drops an earlier attachment too.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        qCWarning(lcChat) << "a draft's attachment could not be kept";
        clearPending(conversation);
        return false;
    }
    AppPreferences::store().setValue(group(conversation) + kName, name);
    return true;
}

void ConversationDrafts::clearPending(const QString &conversation)
{
    AppPreferences::store().remove(group(conversation) + kName);
    const QString path = filePath(conversation);
    if (!path.isEmpty())
        QFile::remove(path);
}

QString ConversationDrafts::excerpt(const QString &conversation)
{
    QSettings &store = AppPreferences::store();
    const QString key = group(conversation);
    QString text = store.value(key + kText).toString().simplified();
    if (text.isEmpty())
        text = store.value(key + kName).toString();
    if (text.size() > kExcerptLength) {
        int cut = kExcerptLength;
        // A cut at 60 that would split a surrogate pair moves to 59, so the row shows no broken
        // character.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text = text.left(cut) + QStringLiteral("…");
    }
    return text;
}

} // namespace zefamo
