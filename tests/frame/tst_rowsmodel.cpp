/*
 * Checks how RowsModel serves a list of variant maps to views and which signals it sends when the
 * list changes. The rows reach the model in two ways: handed over through setRows(), or read by a
 * function, with or without a signal that tells the model to read again. Each test attaches a
 * QAbstractItemModelTester, which turns a breach of Qt's model rules, such as a wrong insert
 * range, into a test failure.
 */
#include "frame/RowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace zefamo;

namespace {
QVariantMap row(int id, const QString &title)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
}

// Looks a role up backwards, from name to number, so the tests depend on names only. An unknown
// name gives -1.
int roleOf(const RowsModel &model, const QByteArray &name)
{
    return model.roleNames().key(name, -1);
}

// A screen whose list changes, as the pages' lists do.
class Source : public QObject
{
    Q_OBJECT
public:
    QVariantList rows;
    // The rows are stored before the signal goes out, so whoever reads them in answer to changed()
    // gets the new list.
    void change(QVariantList next)
    {
        rows = std::move(next);
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();
};
} // namespace

// The list model every screen's list is shown through: rows replaced in place, named roles, and
// rows that follow their screen.
class RowsModelTest : public QObject
{
    Q_OBJECT
private slots:
    void namedRolesReadTheRowsKeys()
    {
        // The names given here become roles that read the key of the same name. The roles entry
        // and modelData are there without being asked for, and both return the whole row.
        RowsModel model({"title", "missing"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows({row(1, QStringLiteral("الف")), row(2, QStringLiteral("ب"))});
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.data(model.index(1), roleOf(model, "title")).toString(), QStringLiteral("ب"));
        QCOMPARE(model.data(model.index(0), roleOf(model, "entry")).toMap(), row(1, QStringLiteral("الف")));
        QCOMPARE(model.data(model.index(0), roleOf(model, "modelData")).toMap(),
                 row(1, QStringLiteral("الف")));
        // A role whose key is not in the row gives an invalid value instead of an error.
        QVERIFY(!model.data(model.index(0), roleOf(model, "missing")).isValid());
        QCOMPARE(model.get(1).value(QStringLiteral("id")).toInt(), 2);
        // With two rows the valid indexes are 0 and 1. One past the end and a negative index both
        // give an empty map.
        QVERIFY(model.get(2).isEmpty());
        QVERIFY(model.get(-1).isEmpty());
    }

    void replacesRowsInPlace_data()
    {
        QTest::addColumn<QVariantList>("before");
        QTest::addColumn<QVariantList>("after");
        QTest::addColumn<int>("changedRows");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        // b2 keeps the id of b but has another title, so putting it in b's place is a change to
        // one row, not a removal and an insertion.
        const QVariantMap a = row(1, "a"), b = row(2, "b"), c = row(3, "c"), b2 = row(2, "b2");
        QTest::newRow("same") << QVariantList{a, b} << QVariantList{a, b} << 0 << 0 << 0;
        QTest::newRow("one changed") << QVariantList{a, b} << QVariantList{a, b2} << 1 << 0 << 0;
        QTest::newRow("grown") << QVariantList{a} << QVariantList{a, b, c} << 0 << 2 << 0;
        QTest::newRow("shrunk") << QVariantList{a, b, c} << QVariantList{a} << 0 << 0 << 2;
        QTest::newRow("emptied") << QVariantList{a, b} << QVariantList{} << 0 << 0 << 2;
        QTest::newRow("changed and grown") << QVariantList{a, b} << QVariantList{a, b2, c} << 1 << 1 << 0;
    }
    void replacesRowsInPlace()
    {
        QFETCH(QVariantList, before);
        QFETCH(QVariantList, after);
        QFETCH(int, changedRows);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        RowsModel model({"title"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(before);
        // The spies start after the first setRows(), so that filling the model with the old rows
        // is not counted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy count(&model, &RowsModel::countChanged);
        model.setRows(after);
        QCOMPARE(model.rows(), after);
        // This counts signals, not rows. The two agree because no case changes more than one row.
        QCOMPARE(changed.size(), changedRows);
        int insertedRows = 0;
        // Arguments 1 and 2 are the first and last new row, both included, hence the + 1. Growing
        // from one row to three reports 1 to 2, which makes 2. Summing over the signals gives the
        // same total whether the rows arrive in one batch or in several.
        for (const auto &args : insertedSpy)
            insertedRows += args[2].toInt() - args[1].toInt() + 1;
        int removedRows = 0;
        for (const auto &args : removedSpy)
            removedRows += args[2].toInt() - args[1].toInt() + 1;
        QCOMPARE(insertedRows, inserted);
        QCOMPARE(removedRows, removed);
        // A reset would make views rebuild all their rows, so even emptying the list has to go
        // through removals.
        QCOMPARE(reset.size(), 0);
        // countChanged is sent once when the size differs, and not at all when only the contents
        // of a row do.
        QCOMPARE(count.size(), before.size() == after.size() ? 0 : 1);
    }

    void followsItsScreen()
    {
        // Declared before the model because the model's function holds a reference to it; the
        // model is destroyed first.
        Source source;
        source.rows = {row(1, "a")};
        RowsModel model(&source, &Source::changed, [&] { return source.rows; }, {"title"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The rows as they are when first asked for.
        QCOMPARE(model.count(), 1);
        // Created after the first count(), so the initial read is not counted. The longer list
        // then has to arrive as one insertion, with the row for a left in place.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        source.change({row(1, "a"), row(2, "b")});
        QCOMPARE(model.count(), 2);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.data(model.index(1), roleOf(model, "title")).toString(), QStringLiteral("b"));
        source.change({});
        QCOMPARE(model.count(), 0);
    }

    void rowsThatNeverChange()
    {
        int reads = 0;
        // No signal is given, so nothing tells the model to read again. The counter shows that
        // count(), get() and the tester share a single read.
        RowsModel model(
            [&] {
                ++reads;
                return QVariantList{row(1, "a")};
            },
            {"title"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.get(0).value(QStringLiteral("title")).toString(), QStringLiteral("a"));
        QCOMPARE(reads, 1);
    }
};

// The model needs no window, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(RowsModelTest)
#include "tst_rowsmodel.moc"
