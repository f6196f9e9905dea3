#include "base/AudioBackend.h"
#include "base/AudioDevices.h"
#include "base/Failures.h"

#include "TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace zefamo;

namespace {
// Whether this process has a file whose name holds `name` mapped into its memory.
bool mapped(const QString &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(maps.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const QString file = line.section(u' ', -1);
        if (file.section(u'/', -1).contains(name))
            return true;
    }
    return false;
}

// Three seconds of a 440 Hz sine as a WAV file of the recorder's format: long enough to be paused
// and resumed before it ends, even in a slow build.
void writeSine(const QString &path)
{
    constexpr int rate = 16'000;
    QByteArray samples;
    for (int i = 0; i < 3 * rate; ++i) {
        char bytes[2];
        qToLittleEndian(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), bytes);
        samples.append(bytes, 2);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wavHeader(quint32(samples.size())) + samples);
}

QObject *volatile g_lost = nullptr;

// Named for a moment and then forgotten, in a frame of its own: no copy of the pointer is left in
// the caller's registers or stack for the leak check to find.
[[gnu::noinline]] void loseAnObject()
{
    g_lost = new QObject;
    g_lost->setObjectName(QStringLiteral("lost after playing"));
    g_lost = nullptr;
}

// The child process of `aProcessThatPlayedEndsWithItsStatus`: something to tear down at exit from
// before the audio system came up, a sound played, its output left in the buffer, then the end with
// status 7. With ZEFAMO_AUDIO_CHILD=leak it also loses an object after playing.
[[noreturn]] void playThenExit()
{
    std::atexit([] { std::fputs("torn down\n", stdout); });
    {
        int argc = 1;
        char name[] = "tst_audiomodule";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sine.wav"));
        writeSine(path);
        auto player = AudioPlayer::create();
        bool playing = false;
        QObject::connect(player.get(), &AudioPlayer::playingChanged, &app, [&](bool p) { playing = p; });
        runTask(player->playFile(path, QStringLiteral("audio/wav")));
        if (QTest::qWaitFor([&] { return playing; }, 10'000))
            std::fputs("played\n", stdout);
        if (qgetenv("ZEFAMO_AUDIO_CHILD") == "leak")
            loseAnObject();
    }
    std::exit(7);
}
} // namespace

class AudioModuleTest : public QObject
{
    Q_OBJECT
public:
    static void initMain()
    {
        if (qEnvironmentVariableIsSet("ZEFAMO_AUDIO_CHILD"))
            playThenExit();
    }

private slots:
    // First: nothing of audio is in the process until a player or recorder is first used.
    void loadedOnlyWhenFirstUsed()
    {
        QVERIFY(!mapped(QStringLiteral("zefamo-audio")));
        QVERIFY(!mapped(QStringLiteral("libQt6Multimedia")));
        auto player = AudioPlayer::create();
        QVERIFY2(!mapped(QStringLiteral("libQt6Multimedia")), "a player made but not yet used loads nothing");
        QString reason;
        QVERIFY2(audio::systemBackend(reason), qPrintable(reason));
        QVERIFY(mapped(QStringLiteral("zefamo-audio")));
        QVERIFY(mapped(QStringLiteral("libQt6Multimedia")));
    }

    void onlyAModuleOfThisVersionIsUsed_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the module") << QStringLiteral(ZEFAMO_AUDIO_MODULE_FOLDER) << true << QString();
        QTest::newRow("no module there") << QStringLiteral("empty") << false << QStringLiteral("no ");
        QTest::newRow("not a library")
            << QStringLiteral("garbage") << false << QStringLiteral("cannot be loaded");
        QTest::newRow("another version") << QStringLiteral(ZEFAMO_OTHER_VERSION_FOLDER) << false
                                         << QStringLiteral("is not an audio module of version");
        QTest::newRow("no entry point") << QStringLiteral(ZEFAMO_NO_ENTRY_FOLDER) << false
                                        << QStringLiteral("is not an audio module of version");
    }
    void onlyAModuleOfThisVersionIsUsed()
    {
        QFETCH(QString, folder);
        QFETCH(bool, used);
        QFETCH(QString, reason);
        QTemporaryDir made;
        if (folder == u"empty" || folder == u"garbage") {
            if (folder == u"garbage") {
                QFile file(made.filePath(audio::moduleFileName()));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("#!/bin/sh\necho not a library\n");
            }
            folder = made.path();
        }
        QString why;
        // The first folder holding a file of the module's name is the one used.
        const audio::Backend *backend =
            audio::loadBackend({made.filePath(QStringLiteral("absent")), folder}, why);
        QCOMPARE(backend != nullptr, used);
        if (used) {
            QCOMPARE(backend->version, audio::kBackendVersion);
            QVERIFY(backend->microphone && backend->speaker);
        } else {
            QVERIFY2(why.contains(reason), qPrintable(why));
        }
    }

    // The speaker tells the player's state and position on later turns, and a player destroyed
    // while it plays is told nothing more.
    void playerFollowsTheSpeaker()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sine.wav"));
        writeSine(path);
        auto player = AudioPlayer::create();
        QList<bool> playing;
        qint64 position = 0;
        qint64 duration = 0;
        connect(player.get(), &AudioPlayer::playingChanged, this, [&](bool p) { playing << p; });
        connect(player.get(), &AudioPlayer::positionChanged, this, [&](qint64 p) { position = p; });
        connect(player.get(), &AudioPlayer::durationChanged, this, [&](qint64 d) { duration = d; });
        runTask(player->playFile(path, QStringLiteral("audio/wav")));
        QTRY_COMPARE(playing.value(0), true);
        QTRY_VERIFY(position > 0);
        QTRY_VERIFY(duration > 2900 && duration < 3100);
        player->pause();
        QTRY_COMPARE(playing.constLast(), false);
        player->resume();
        QTRY_COMPARE(playing.constLast(), true);
        const qsizetype told = playing.size();
        player.reset();
        QTest::qWait(100);
        QCOMPARE(playing.size(), told);
    }

    // Once the audio system is up, a process ends before the audio system's own teardown (which can
    // abort it as it exits): with its exit status and its buffered output, and (in a sanitizer
    // build) with its leaks still reported. What this shows is the way it ends: what was registered
    // to run at exit before the audio system came up (as the audio system's teardown is) no longer
    // runs. The abort itself comes too seldom to be waited for here.
    void aProcessThatPlayedEndsWithItsStatus_data()
    {
        QTest::addColumn<QByteArray>("child");
        QTest::newRow("played") << QByteArray("play");
#if defined(__SANITIZE_ADDRESS__)
        QTest::newRow("played, then lost an object") << QByteArray("leak");
#endif
    }
    void aProcessThatPlayedEndsWithItsStatus()
    {
        QFETCH(QByteArray, child);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEFAMO_AUDIO_CHILD"), QString::fromLatin1(child));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(process.waitForFinished(60'000));
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(out.contains("played\n"), (out + err).constData());
        QVERIFY2(!out.contains("torn down"), out.constData());
        if (child == "leak") {
            // Reported, and the process fails (the sanitizer aborts it).
            QVERIFY2(err.contains("LeakSanitizer: detected memory leaks"), err.constData());
            QVERIFY2(err.contains("loseAnObject"), err.constData());
            QVERIFY(process.exitStatus() != QProcess::NormalExit || process.exitCode() != 7);
        } else {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 7);
        }
    }

    void refusedFileIsAFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF not really a wave file");
        file.close();
        auto player = AudioPlayer::create();
        QVERIFY_THROWS_EXCEPTION(PlainFailure, runTask(player->playFile(path, QStringLiteral("audio/wav"))));
        QVERIFY(!player->atEnd());
    }
};

QTEST_MAIN(AudioModuleTest)
#include "tst_audiomodule.moc"
