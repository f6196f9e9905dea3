/*
 * Sorts caught exceptions by dynamic_cast: the client's own failures give their own text, others
 * their what() behind a prefix.
 */
#include "Failures.h"

namespace zefamo {

const char *Failure::what() const noexcept
{
    // Kept in a member so the returned pointer outlives this call; the next what() replaces it.
    m_what = text().toUtf8();
    return m_what.constData();
}

bool isUnreachable(const std::exception &e)
{
    const auto *failure = dynamic_cast<const Failure *>(&e);
    return failure && failure->unreachable;
}

QString failureText(const std::exception &e)
{
    if (auto *f = dynamic_cast<const Failure *>(&e))
        return f->text();
    return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

QString failureText(const std::exception_ptr &e)
{
    try {
        // `e` must not be null; rethrowing recovers its type for the overload above.
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return failureText(ex);
    } catch (...) {
        return QStringLiteral("Exception: unknown failure");
    }
}

} // namespace zefamo
