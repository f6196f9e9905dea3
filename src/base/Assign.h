#pragma once

#include <QObject>
#include <utility>

namespace zefamo {

// Sets `field` to `value` and, when that changed it, emits `changed` on `object`: the usual body of a
// property's setter. Returns whether it changed.
template <typename Object, typename T, typename U>
bool assignProperty(Object *object, T &field, U &&value, void (Object::*changed)())
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    Q_EMIT(object->*changed)();
    return true;
}

} // namespace zefamo
