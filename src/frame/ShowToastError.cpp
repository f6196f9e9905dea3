/*
 * Turns failures and successes into toasts. The failure paths end in showUnSuccess(), which strips
 * the prefix, drops quick repeats and passes the rest to ToastHost. The last failure text shown
 * and its moment are kept for the whole process, so two screens failing alike within two seconds
 * give one toast.
 */
#include "ShowToastError.h"

#include "ToastHost.h"
#include "base/Clock.h"
#include "base/Failures.h"
#include "base/Logging.h"

#include <optional>

namespace zefamo {

namespace {
constexpr std::chrono::microseconds kSuppression = std::chrono::seconds(2);
const QString kPrefix = QStringLiteral("Exception: ");

std::optional<QString> g_lastText;
std::optional<Clock::TimePoint> g_lastMoment;

// Takes out the first match wherever it stands, so text before it is kept.
QString withoutPrefix(QString text)
{
    const qsizetype at = text.indexOf(kPrefix);
    if (at >= 0)
        text.remove(at, kPrefix.size());
    return text;
}
} // namespace

QString ShowToastError::studentText(const std::exception &failure)
{
    // Only the client's own failures carry words for the student; anything else (a library's or the
    // system's own text, in English) is logged and told in Persian.
    if (!dynamic_cast<const Failure *>(&failure)) {
        qCWarning(lcApp).noquote() << "unexpected failure:" << failure.what();
        return unexpectedMessage;
    }
    return withoutPrefix(failureText(failure));
}

void ShowToastError::showError(const std::exception &failure, const QObject *screen)
{
    showUnSuccess(studentText(failure), screen);
}

void ShowToastError::showError(const std::exception_ptr &failure, const QObject *screen)
{
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        showError(e, screen);
    } catch (...) {
        showUnSuccess(unexpectedMessage, screen);
    }
}

void ShowToastError::showUnSuccess(QString text, const QObject *screen)
{
    if (!screen)
        return;
    text = withoutPrefix(std::move(text));
    const Clock::TimePoint now = Clock::current().now();
    // The window runs from the last toast shown, as a dropped repeat leaves the moment alone: the
    // same text at 0, 1.5 and 2 s shows at 0 and 2.
    if (g_lastText && *g_lastText == text && g_lastMoment && now - *g_lastMoment < kSuppression)
        return;
    g_lastText = text;
    g_lastMoment = now;
    ToastHost::instance().show(text, ToastHost::Kind::Failure);
}

void ShowToastError::showSuccess(const QString &text, const QObject *screen)
{
    if (!screen)
        return;
    ToastHost::instance().show(text, ToastHost::Kind::Success);
}

void ShowToastError::resetMemory()
{
    g_lastText.reset();
    g_lastMoment.reset();
}

} // namespace zefamo
