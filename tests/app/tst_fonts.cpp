#include "app/Startup.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QResource>
#include <QTextLayout>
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

// The glyphs `text` is drawn with in `font`, shaped (ligatures and all) as a text item shapes it.
QList<quint32> shaped(const QRawFont &font, const QString &text)
{
    QTextLayout layout(text);
    layout.setRawFont(font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

QRawFont programFont(const char *path, qreal size)
{
    const QResource resource(QString::fromLatin1(path));
    return QRawFont(
        QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())),
        size);
}

} // namespace

// Qt Gui's own reading of how it makes a font's distance fields (exported, declared in its
// private headers).
bool qt_fontHasNarrowOutlines(const QRawFont &font);
int QT_DISTANCEFIELD_BASEFONTSIZE(bool narrowOutlineFont);
int QT_DISTANCEFIELD_SCALE(bool narrowOutlineFont);
int QT_DISTANCEFIELD_RADIUS(bool narrowOutlineFont);
int QT_DISTANCEFIELD_HIGHGLYPHCOUNT();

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

    // Each of the client's fonts carries the table that lays out its glyph cache: made for the
    // fields Qt makes of it as the client runs (their base size and resolution, which the table
    // fixes for the font), in textures of about 1024 pixels a side, each texture described whole.
    void glyphCacheTableMatchesTheFieldsQtMakes()
    {
        if (qEnvironmentVariableIntValue("QT_DISTANCEFIELD_DEFAULT_BASEFONTSIZE") != glyphFieldBaseSize)
            setUpApplication(*qGuiApp);
        for (const char *path : kProgramFonts) {
            const QResource resource(QString::fromLatin1(path));
            const QRawFont font(QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                                        qsizetype(resource.size())),
                                glyphFieldBaseSize);
            QVERIFY2(font.isValid(), path);
            const QByteArray table = font.fontTable("qtdf");
            QVERIFY2(table.size() >= 14 + 19, path);
            const auto *at = reinterpret_cast<const uchar *>(table.constData());
            QCOMPARE(int(at[0]), 5);
            QCOMPARE(int(at[1]), 12);
            // Qt makes a font's fields at twice the size when its strokes are a pixel thin and it
            // has few glyphs (the count from its 'maxp' table).
            const QByteArray maxp = font.fontTable("maxp");
            QVERIFY(maxp.size() >= 6);
            const int glyphs = qFromBigEndian<quint16>(maxp.constData() + 4);
            const bool narrow = qt_fontHasNarrowOutlines(font) && glyphs < QT_DISTANCEFIELD_HIGHGLYPHCOUNT();
            QCOMPARE(bool(at[8]), narrow);
            QCOMPARE(int(qFromBigEndian<quint16>(at + 2)),
                     QT_DISTANCEFIELD_BASEFONTSIZE(narrow) * QT_DISTANCEFIELD_SCALE(narrow));
            QCOMPARE(QT_DISTANCEFIELD_BASEFONTSIZE(narrow), glyphFieldBaseSize << int(narrow));
            const quint32 side = qFromBigEndian<quint32>(at + 4);
            // A glyph across the line between two textures adds at most a row to the upper one.
            const int row = QT_DISTANCEFIELD_BASEFONTSIZE(false) +
                            2 * (QT_DISTANCEFIELD_RADIUS(false) / QT_DISTANCEFIELD_SCALE(false)) + 2 * at[9];
            QVERIFY2(side >= 512 && side + row <= 1024, qPrintable(QString::number(side)));
            QCOMPARE(int(at[9]), 2);                        // Qt's padding around a glyph
            QCOMPARE(qFromBigEndian<quint32>(at + 10), 0u); // no glyphs made ahead of time
            // The area the glyphs are allocated in: whole textures of that side.
            const uchar *area = at + 14;
            QCOMPARE(int(area[0]), 5);
            QCOMPARE(int(area[1]), 12);
            QCOMPARE(qFromBigEndian<quint32>(area + 2), side);
            const quint32 height = qFromBigEndian<quint32>(area + 6);
            QCOMPARE(height % side, 0u);
            const int textures = int(height / side);
            QVERIFY(textures >= 2);
            QCOMPARE(int(area[18]), 0); // one free node, nothing allocated
            // Each texture's record, with the glyphs' padding, then the pixels of all of them, which
            // close the table.
            qsizetype pixels = 0;
            for (int i = 0; i < textures; ++i) {
                const uchar *record = area + 19 + i * 17;
                QCOMPARE(int(record[16]), int(at[9]));
                pixels +=
                    qsizetype(qFromBigEndian<quint32>(record + 8)) * qFromBigEndian<quint32>(record + 12);
            }
            QCOMPARE(table.size(), 14 + 19 + textures * 17 + pixels);
        }
    }

    // The icon font the program carries holds only the icons the client names (tools/icon-font.py):
    // every name in the sources that the whole font draws as one icon draws that same icon.
    void everyIconNamedIsInTheCarriedFont()
    {
        const QString whole = QFINDTESTDATA("../../assets/fonts/whole/material-icons.ttf");
        const QString sources = QFINDTESTDATA("../../src/base/Theme.qml");
        QVERIFY(!whole.isEmpty() && !sources.isEmpty());
        const QRawFont reference(whole, 48);
        const QRawFont carried = programFont(":/assets/fonts/material-icons.ttf", 48);
        QVERIFY(reference.isValid() && carried.isValid());

        QSet<QString> names;
        // Icon names in single quotes (QML and JavaScript take either), which the tool does not read.
        QSet<QString> singleQuoted;
        static const QRegularExpression literal(QStringLiteral(R"re("([a-z0-9_]{2,})")re"));
        static const QRegularExpression quoted(QStringLiteral(R"re('([a-z0-9_]{2,})')re"));
        QDirIterator files(QFileInfo(QFileInfo(sources).path()).path(),
                           {QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.mjs"),
                            QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch &m : literal.globalMatch(text))
                names.insert(m.captured(1));
            if (!file.fileName().endsWith(u".cpp") && !file.fileName().endsWith(u".h")) {
                for (const QRegularExpressionMatch &m : quoted.globalMatch(text))
                    singleQuoted.insert(m.captured(1));
            }
        }
        // The scan reached the pages: an icon the class sessions page shows.
        QVERIFY(names.contains(QStringLiteral("chevron_right")));

        QStringList missing;
        for (const QString &name : std::as_const(names)) {
            const QList<quint32> icon = shaped(reference, name);
            if (icon.size() != 1)
                continue; // not an icon's name: drawn as letters in either font
            const QList<quint32> drawn = shaped(carried, name);
            if (drawn.size() != 1 ||
                carried.pathForGlyph(drawn.first()) != reference.pathForGlyph(icon.first()))
                missing += name;
        }
        missing.sort();
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not in the carried icon font (run tools/icon-font.py): ") +
                            missing.join(u", ")));
        QStringList hidden;
        for (const QString &name : std::as_const(singleQuoted)) {
            if (shaped(reference, name).size() == 1)
                hidden += name;
        }
        hidden.sort();
        QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("icon names in single quotes, which "
                                                             "tools/icon-font.py does not read: ") +
                                              hidden.join(u", ")));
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
