#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zefamo {

// What the student left unsent in a conversation: the text and an attachment (a picked file or a
// finished recording). Kept with the account (the preferences store, and the attachment's bytes
// in the private drafts folder), so that it outlives leaving the conversation and a restart, and
// goes at sign-out. A conversation is named by its messages path; a draft is kept for the student
// and the portal it was written for.
class ConversationDrafts
{
public:
    struct Draft
    {
        QString text;
        std::optional<QByteArray> bytes;
        QString name;
    };

    // The largest attachment a draft restores (what the composer accepts).
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    // How much of a draft's text its conversation row shows.
    static constexpr int kExcerptLength = 60;

    static Draft load(const QString &conversation);
    static void saveText(const QString &conversation, const QString &text);
    // Keeps the attachment; false when it could not be written (the draft then holds none).
    static bool savePending(const QString &conversation, const QByteArray &bytes, const QString &name);
    static void clearPending(const QString &conversation);
    // What a conversation row says of the draft: the start of its text, else the attachment's name;
    // empty without a draft.
    static QString excerpt(const QString &conversation);

private:
    static QString group(const QString &conversation);
    static QString filePath(const QString &conversation);
};

} // namespace zefamo
