/*
 * Turns a window width alone into the wide-or-not answer and the framed content's width, keeping
 * no state.
 */
#include "ResponsiveLayout.h"

#include <QJSEngine>
#include <cmath>

namespace zefamo {

ResponsiveLayout *ResponsiveLayout::create(QQmlEngine *, QJSEngine *)
{
    static ResponsiveLayout *layout = new ResponsiveLayout();
    QJSEngine::setObjectOwnership(layout, QJSEngine::CppOwnership);
    return layout;
}

bool ResponsiveLayout::isWide(qreal width)
{
    return !std::isnan(width) && width >= kWideFrom;
}

qreal ResponsiveLayout::contentWidth(qreal width)
{
    if (!isWide(width))
        return width;
    // At 900 this gives 860; from 1480 on the 1440 cap holds.
    return std::min(kMaxContentWidth, width - 2 * kMargin);
}

} // namespace zefamo
