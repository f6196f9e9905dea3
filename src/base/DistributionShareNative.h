#pragma once

#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <optional>

namespace zefamo {

// The system's facility for sharing a text with another application.
class ShareFacility
{
public:
    virtual ~ShareFacility() = default;
    // Completes once the system has taken the request; fails when it cannot.
    virtual QCoro::Task<> share(QString text, std::optional<QRectF> origin) = 0;

    static ShareFacility &current();
    // Replaces the facility for the whole process; nullptr restores the system's.
    static void setCurrent(ShareFacility *facility);
};

// The system clipboard, for plain text.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // True when the clipboard now holds `text`.
    virtual bool setText(const QString &text) = 0;

    static Clipboard &current();
    // Replaces the clipboard for the whole process; nullptr restores the system's.
    static void setCurrent(Clipboard *clipboard);
};

// Hands the recommendation text to the system's share facility.
class DistributionShareNative
{
public:
    static inline const QString unavailableMessage =
        QStringLiteral("اشتراک‌گذاری در دسترس نیست");

    // `origin` is the area (window coordinates) the share panel is anchored at, when laid out.
    static QCoro::Task<> shareDistributionText(QString text, std::optional<QRectF> origin);
};

} // namespace zefamo
