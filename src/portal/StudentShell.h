#pragma once

#include "frame/RowsModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

class ClockTimer;

// The signed-in home: four tabs kept alive, the menu of secondary pages, and the conversation poll.
class StudentShell : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StudentShellLogic)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int pollCount READ pollCount NOTIFY polled)
    // The four tabs as the side rail of wide windows names them, and as the bottom bar does.
    Q_PROPERTY(zefamo::RowsModel *railTabs READ railTabs CONSTANT)
    Q_PROPERTY(zefamo::RowsModel *barTabs READ barTabs CONSTANT)
    Q_PROPERTY(zefamo::RowsModel *menuRows READ menuRowsModel CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString accountText READ accountText CONSTANT)
public:
    RowsModel *menuRowsModel() { return &m_menuRowsModel; }
    static constexpr int kPollSeconds = 25;

    explicit StudentShell(QObject *parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    int pollCount() const { return m_pollCount; }
    // A poll is out (a tick meanwhile is skipped).
    bool polling() const { return m_polling; }

    // label, icon
    RowsModel *railTabs() { return &m_railTabs; }
    RowsModel *barTabs() { return &m_barTabs; }
    // title, icon, route, available (false while the page does not exist in this build)
    QVariantList menuRows() const;
    QString productName() const { return QStringLiteral("زفامو"); }
    QString accountText() const { return QStringLiteral("حساب کاربری"); }

    // Runs the first poll and starts the 25-second timer; later calls do nothing.
    Q_INVOKABLE void start();
    Q_INVOKABLE void select(int index) { setCurrentIndex(index); }
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void openMenuRow(int row);
    Q_INVOKABLE void openClasses();
    Q_INVOKABLE void seeAllCourses() { setCurrentIndex(2); }
    // The poll: asks for the class conversations and ignores every failure.
    Q_INVOKABLE void refreshUnread();

Q_SIGNALS:
    void currentIndexChanged();
    void polled();
    void menuRowsChanged();

private:
    QCoro::Task<> poll();

    int m_currentIndex = 0;
    int m_pollCount = 0;
    bool m_polling = false;
    QPointer<ClockTimer> m_timer;
    RowsModel m_railTabs;
    RowsModel m_barTabs;
    RowsModel m_menuRowsModel{
        this, &StudentShell::menuRowsChanged, [this] { return menuRows(); }, {"available", "icon", "title"}};
};

} // namespace zefamo
