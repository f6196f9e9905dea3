#include "DistributionShareNative.h"

#include "base/Failures.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zefamo {

namespace {
// Qt offers desktop programs no share panel (Windows' and macOS's are reached only through their
// own window APIs), so a desktop build has none and the caller falls back to the clipboard.
class NoShareFacility : public ShareFacility
{
public:
    QCoro::Task<> share(QString, std::optional<QRectF>) override
    {
        throw PlainFailure(DistributionShareNative::unavailableMessage);
        co_return;
    }
};

class SystemClipboard : public Clipboard
{
public:
    bool setText(const QString &text) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->setText(text, QClipboard::Clipboard);
        return clipboard->text(QClipboard::Clipboard) == text;
    }
};

ShareFacility *g_share = nullptr;
Clipboard *g_clipboard = nullptr;
} // namespace

ShareFacility &ShareFacility::current()
{
    static NoShareFacility system;
    return g_share ? *g_share : system;
}

void ShareFacility::setCurrent(ShareFacility *facility)
{
    g_share = facility;
}

Clipboard &Clipboard::current()
{
    static SystemClipboard system;
    return g_clipboard ? *g_clipboard : system;
}

void Clipboard::setCurrent(Clipboard *clipboard)
{
    g_clipboard = clipboard;
}

QCoro::Task<> DistributionShareNative::shareDistributionText(QString text, std::optional<QRectF> origin)
{
    co_await ShareFacility::current().share(std::move(text), origin);
}

} // namespace zefamo
