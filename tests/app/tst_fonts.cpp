#include "app/Startup.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QResource>
#include <QtTest>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ZEFAMO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEFAMO_OWN_ALLOCATOR 1
#endif
#endif

using namespace zefamo;

namespace {

const char *const kProgramFonts[] = {
    ":/assets/fonts/Vazirmatn-Regular.ttf", ":/assets/fonts/Vazirmatn-Medium.ttf",
    ":/assets/fonts/Vazirmatn-SemiBold.ttf", ":/assets/fonts/Vazirmatn-Bold.ttf",
    ":/assets/fonts/material-icons.ttf"};

// Bytes the allocator has handed out and not had back (from every arena, and those mapped on
// their own); -1 where it cannot tell.
qint64 heapInUse()
{
#if defined(__GLIBC__) && !defined(ZEFAMO_OWN_ALLOCATOR)
    // Small blocks from the arenas, large ones mapped on their own.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

// The face behind `family` at `weight`, opened as drawing a text opens it.
QRawFont face(const QString &family, QFont::Weight weight)
{
    QFont font(family);
    font.setWeight(weight);
    font.setPixelSize(14);
    return QRawFont::fromFont(font);
}

} // namespace

// The client's fonts: every weight and the icons are there, and they are read where the program
// holds them rather than copied into memory.
class FontsTest : public QObject
{
    Q_OBJECT
private slots:
    // First: what the heap holds is measured before any font was opened.
    void everyFontIsReadWhereTheProgramHoldsIt()
    {
        qint64 fontBytes = 0;
        for (const char *path : kProgramFonts) {
            const QResource resource(QString::fromLatin1(path));
            QVERIFY2(resource.isValid(), path);
            fontBytes += resource.size();
        }
        // The system's own fonts are listed first: that is the same whatever the client does.
        QFontDatabase::families();
        const qint64 before = heapInUse();

        setUpApplication(*qGuiApp);
        const QString persian = QStringLiteral("کلاس‌های من ۱۴۰۵");
        const struct
        {
            QFont::Weight weight;
            const char *style;
        } weights[] = {{QFont::Normal, "Regular"},
                       {QFont::Medium, "Medium"},
                       {QFont::DemiBold, "SemiBold"},
                       {QFont::Bold, "Bold"}};
        for (const auto &w : weights) {
            const QRawFont raw = face(QStringLiteral("Vazirmatn"), w.weight);
            QVERIFY2(raw.isValid(), w.style);
            QCOMPARE(raw.familyName(), QStringLiteral("Vazirmatn"));
            QCOMPARE(raw.styleName(), QString::fromLatin1(w.style));
            const QList<quint32> glyphs = raw.glyphIndexesForString(persian);
            QVERIFY(!glyphs.isEmpty());
            for (const quint32 glyph : glyphs)
                QVERIFY2(glyph != 0, w.style);
            QVERIFY(!raw.fontTable("GSUB").isEmpty());
        }
        const QRawFont icons = face(QStringLiteral("Material Icons"), QFont::Normal);
        QVERIFY(icons.isValid());
        QCOMPARE(icons.familyName(), QStringLiteral("Material Icons"));

        if (before < 0)
            QSKIP("this allocator does not tell what it holds");
        // Copied, the files would be in memory once from their registration and once more for
        // each face opened: twice their size at least.
        const qint64 grown = heapInUse() - before;
        QVERIFY2(
            grown < fontBytes / 2,
            qPrintable(
                QStringLiteral("the heap grew by %1 bytes for %2 bytes of fonts").arg(grown).arg(fontBytes)));
    }

    void aFontIsRegisteredFromWhereverItIs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("family");
        QTest::newRow("stored as it is in the program") << ":/assets/fonts/Vazirmatn-Bold.ttf"
                                                        << "Vazirmatn";
        QTest::newRow("stored compressed") << ":/compressed/assets/fonts/Vazirmatn-Regular.ttf"
                                           << "Vazirmatn";
        QTest::newRow("a file on disk")
            << QFINDTESTDATA("../../assets/fonts/Vazirmatn-Medium.ttf") << "Vazirmatn";
        QTest::newRow("not a font") << ":/assets/fonts/Vazirmatn-OFL.txt" << QString();
        QTest::newRow("not there") << ":/assets/fonts/missing.ttf" << QString();
        // A path on disk is read from disk, even where a resource has the same name.
        QTest::newRow("a disk path named like a resource") << "/assets/fonts/Vazirmatn-Bold.ttf" << QString();
    }
    void aFontIsRegisteredFromWhereverItIs()
    {
        QFETCH(QString, path);
        QFETCH(QString, family);
        if (path.startsWith(u":/compressed/")) {
            const QResource resource(path);
            QVERIFY(resource.isValid());
            QVERIFY(resource.compressionAlgorithm() != QResource::NoCompression);
        }
        const int id = addFont(path);
        if (family.isEmpty()) {
            QCOMPARE(id, -1);
            return;
        }
        QVERIFY(id >= 0);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        QVERIFY2(families.contains(family), qPrintable(families.join(u", ")));
        QFontDatabase::removeApplicationFont(id);
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FontsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fonts.moc"
