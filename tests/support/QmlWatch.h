#pragma once

#include <QStringList>
#include <QtGlobal>

class QQuickItem;

// Collects every warning or error the QML engine prints while a test runs, so that a test fails on
// any of them. The client's own log categories and the platform's start-up notes are not counted.
class QmlWatch
{
public:
    static void install();
    static QStringList &problems();
    // The texts below `root` that would read markup (any format but plain), described for a message.
    static QStringList nonPlainTexts(QQuickItem *root);
};
