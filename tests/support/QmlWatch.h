#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects every warning or error the QML engine prints while a test runs, so that a test fails on
// any of them. The client's own log categories and the platform's start-up notes are not counted.
class QmlWatch
{
public:
    static void install();
    static QStringList &problems();
};
