#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The state of a page's load.
namespace Load {
Q_NAMESPACE
QML_ELEMENT
enum State
{
    Loading,
    Failed,
    Ready
};
Q_ENUM_NS(State)
} // namespace Load

} // namespace zefamo
