#include "FirstFrame.h"

#include <QCoroSignal>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

namespace zefamo {

FirstFrame &FirstFrame::instance()
{
    static FirstFrame frame;
    return frame;
}

void FirstFrame::expect(std::chrono::milliseconds limit)
{
    if (m_watching)
        return;
    m_watching = true;
    m_windowKnown = false;
    m_limit = new QTimer(this);
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, &FirstFrame::reach);
    m_limit->start(limit);
}

void FirstFrame::watch(QQuickWindow *window, std::chrono::milliseconds limit)
{
    if (!window)
        return;
    expect(limit);
    if (m_windowKnown)
        return;
    m_windowKnown = true;
    // Swapped on the drawing thread; taken up on this one, on its next turn.
    m_swapped = connect(window, &QQuickWindow::frameSwapped, this, &FirstFrame::reach, Qt::QueuedConnection);
    m_gone = connect(window, &QObject::destroyed, this, &FirstFrame::reach);
}

void FirstFrame::reach()
{
    if (!m_watching)
        return;
    m_watching = false;
    delete m_limit.data();
    disconnect(m_swapped);
    disconnect(m_gone);
    Q_EMIT reached();
}

QCoro::Task<> FirstFrame::wait()
{
    FirstFrame &frame = instance();
    // Resumed on the thread the frame is taken up on: requests are made on that one.
    Q_ASSERT(QThread::currentThread() == frame.thread());
    if (frame.passed())
        co_return;
    co_await qCoro(&frame, &FirstFrame::reached);
}

} // namespace zefamo
