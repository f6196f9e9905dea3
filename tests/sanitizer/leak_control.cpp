// Leaks one object from a slot that a timer calls, so that Qt's own frames lie under the
// allocation, as under nearly every allocation of the client. Run by the sanitizer build, whose leak
// check must report it: the day suppressions hide our leaks again, this stops passing.
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

class LeakControl : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void leakFromASlot()
    {
        // Named by a member for a moment and then forgotten; the compiler keeps the allocation.
        m_kept = new QObject;
        m_kept->setObjectName(QStringLiteral("lost"));
        m_kept = nullptr;
        QCoreApplication::quit();
    }

private:
    QObject *volatile m_kept = nullptr;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LeakControl control;
    QTimer::singleShot(0, &control, &LeakControl::leakFromASlot);
    return app.exec();
}

#include "leak_control.moc"
