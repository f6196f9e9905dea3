/*
 * Holds the keyboard shortcuts in one static table and answers every question about them from it.
 * table() turns the entries into display rows, keys() looks up the sequences of a named entry, and
 * matches() tests a key press against what keys() returns. Entries with an empty id appear in the
 * rows but cannot be looked up. A changed sequence therefore reaches the list and the key handling
 * together.
 */
#include "Shortcuts.h"

#include "Logging.h"

#include <QJSEngine>
#include <QKeySequence>

namespace zefamo {

Shortcuts *Shortcuts::create(QQmlEngine *, QJSEngine *)
{
    Shortcuts *shortcuts = &instance();
    // The object is shared with C++ callers through instance(), so the QML engine must not delete
    // it when it shuts down.
    QJSEngine::setObjectOwnership(shortcuts, QJSEngine::CppOwnership);
    return shortcuts;
}

Shortcuts &Shortcuts::instance()
{
    // Allocated once and never deleted, so it stays valid even while other static objects are
    // being destroyed at exit.
    static Shortcuts *shortcuts = new Shortcuts();
    return *shortcuts;
}

const QList<Shortcuts::Entry> &Shortcuts::entries()
{
    // Built on the first call and constant afterwards, so the returned reference stays valid. Each
    // row gives id, keys, description and group, and "send" adds a fifth value, its display form.
    // Ids must be unique, because keys() stops at the first match. Row order is the order of the
    // displayed list.
    static const QList<Entry> table = {
        {QString(),
         {QStringLiteral("Tab"), QStringLiteral("Shift+Tab")},
         QStringLiteral("کنترل بعدی و قبلی، به ترتیب خواندن (راست به چپ، بالا به پایین)"),
         0},
        {QString(), {QStringLiteral("کلیدهای جهت")}, QStringLiteral("حرکت در فهرست‌ها"), 0},
        {QString(),
         {QStringLiteral("Enter"), QStringLiteral("Space")},
         QStringLiteral("فعال کردن دکمه، کارت یا سطر"),
         0},
        {QString(), {QStringLiteral("Esc")}, QStringLiteral("بستن برگه یا پنجرهٔ باز؛ وگرنه بازگشت"), 0},
        {QStringLiteral("back"), {QStringLiteral("Alt+Left")}, QStringLiteral("بازگشت از صفحه"), 0},
        {QStringLiteral("reload"),
         {QStringLiteral("F5"), QStringLiteral("Ctrl+R")},
         QStringLiteral("به‌روزرسانی صفحه"),
         0},
        {QStringLiteral("tabs"),
         {QStringLiteral("Ctrl+1"), QStringLiteral("Ctrl+2"), QStringLiteral("Ctrl+3"),
          QStringLiteral("Ctrl+4")},
         QStringLiteral("زبانه‌های صفحهٔ اصلی"),
         0},
        {QStringLiteral("help"),
         {QStringLiteral("F1"), QStringLiteral("Ctrl+/")},
         QStringLiteral("همین فهرست میان‌برها"),
         0},
        {QStringLiteral("zoomIn"),
         {QStringLiteral("Ctrl+="), QStringLiteral("Ctrl++")},
         QStringLiteral("بزرگ‌تر کردن نوشته‌ها و کنترل‌ها (تا ۲۰۰٪)"),
         0},
        {QStringLiteral("zoomOut"),
         {QStringLiteral("Ctrl+-")},
         QStringLiteral("کوچک‌تر کردن نوشته‌ها و کنترل‌ها (تا ۸۰٪)"),
         0},
        {QStringLiteral("zoomReset"), {QStringLiteral("Ctrl+0")}, QStringLiteral("اندازهٔ عادی (۱۰۰٪)"), 0},
        {QStringLiteral("quit"), {QStringLiteral("Ctrl+Q")}, QStringLiteral("خروج از زفامو"), 0},
        {QString(),
         {QStringLiteral("Delete")},
         QStringLiteral(
             "در فایل‌های دریافت‌شده: پاک کردن فایل انتخاب‌شده"),
         0},
        {QStringLiteral("send"),
         {QStringLiteral("Ctrl+Return"), QStringLiteral("Ctrl+Enter")},
         QStringLiteral("ارسال پیام؛ Enter سطر تازه می‌آورد"),
         1,
         {QStringLiteral("Ctrl+Enter")}},
        {QStringLiteral("search"), {QStringLiteral("Ctrl+F")}, QStringLiteral("جستجو در گفتگو"), 1},
        {QString(),
         {QStringLiteral("Enter"), QStringLiteral("Shift+Enter")},
         QStringLiteral("در جستجو: مورد قدیمی‌تر و جدیدتر"),
         1},
        {QString(),
         {QStringLiteral("PgUp"), QStringLiteral("PgDown")},
         QStringLiteral(
             "پیمایش پیام‌ها؛ در بالای فهرست، پیام‌های قدیمی‌تر"),
         1},
        {QString(),
         {QStringLiteral("Ctrl+Home"), QStringLiteral("Ctrl+End")},
         QStringLiteral("قدیمی‌ترین و تازه‌ترین پیام"),
         1},
        {QString(),
         {QStringLiteral("Ctrl+C")},
         QStringLiteral("کپی متن انتخاب‌شده یا همهٔ پیام"),
         1},
        {QString(),
         {QStringLiteral("Enter")},
         QStringLiteral("روی پیام: باز کردن فایل، پخش صدا یا باز کردن پیوند"),
         1},
    };
    return table;
}

QVariantMap Shortcuts::texts() const
{
    return {{QStringLiteral("title"), QStringLiteral("میان‌برهای صفحه‌کلید")},
            {QStringLiteral("everywhere"), QStringLiteral("همه‌جا")},
            {QStringLiteral("conversation"), QStringLiteral("در گفتگو")},
            {QStringLiteral("close"), QStringLiteral("بستن")},
            {QStringLiteral("or"), QStringLiteral("یا")}};
}

QVariantList Shortcuts::table() const
{
    QVariantList rows;
    for (const Entry &entry : entries()) {
        QStringList shown = entry.shown;
        // An entry with its own display form loops over an empty list here and keeps that form.
        // "send" registers Ctrl+Return and Ctrl+Enter, which Qt treats as two different keys, but
        // shows only Ctrl+Enter.
        for (const QString &key : entry.shown.isEmpty() ? entry.keys : QStringList()) {
            const QKeySequence sequence(key);
            // Unnamed entries may hold plain words instead of a key sequence, such as the one for
            // the arrow keys, so their text is shown as written. Named ones are shown in the
            // platform's own notation.
            shown.append(
                entry.id.isEmpty() || sequence.isEmpty() ? key : sequence.toString(QKeySequence::NativeText));
        }
        // Two different sequences can read the same once written in native notation.
        shown.removeDuplicates();
        rows.append(QVariantMap{{QStringLiteral("group"), entry.group},
                                {QStringLiteral("keys"), shown},
                                {QStringLiteral("description"), entry.description}});
    }
    return rows;
}

QVariantList Shortcuts::keys(const QString &id) const
{
    for (const Entry &entry : entries()) {
        // Without the empty test, an empty id would match the first unnamed entry and return Tab
        // and Shift+Tab instead of reaching the warning.
        if (!id.isEmpty() && entry.id == id) {
            QVariantList keys;
            for (const QString &key : entry.keys)
                keys.append(key);
            return keys;
        }
    }
    qCWarning(lcApp) << "no shortcut is named" << id;
    return {};
}

bool Shortcuts::matches(const QString &id, int key, int modifiers) const
{
    // Keys on the numeric pad carry an extra modifier that the table's sequences lack. With it
    // removed, Ctrl and the pad's 0 compare equal to "Ctrl+0" and reset the zoom.
    const QKeySequence pressed(
        QKeyCombination(Qt::KeyboardModifiers(modifiers & ~Qt::KeypadModifier), Qt::Key(key)));
    for (const QVariant &sequence : keys(id)) {
        // Only a full match counts; a press that merely begins a longer sequence gives
        // PartialMatch and is refused. An unknown id yields no sequences, so the answer is false
        // after the warning from keys().
        if (QKeySequence(sequence.toString()).matches(pressed) == QKeySequence::ExactMatch)
            return true;
    }
    return false;
}

} // namespace zefamo
