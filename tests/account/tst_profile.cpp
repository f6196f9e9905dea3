/*
 * Checks what a student meets on the profile page: the stored name and its letter, sign-out, the
 * licence texts, and the support and share actions with their fallbacks. The sign-out tests start
 * from a page, then look at the routes, the secure store and the preferences that Session leaves
 * behind. The share and support tests swap process-wide facilities for recorders, which must be in
 * place before the actions object is used and outlive it; declaring them first gives both. Results
 * that settle on a later turn of the event loop are awaited with QTRY_ checks, while plain checks
 * must hold at once.
 */
#include "RecordingLauncher.h"
#include "TestEnv.h"

#include "account/ProfilePage.h"
#include "base/AppConfig.h"
#include "base/DistributionShareNative.h"
#include "base/MediaPlatformNative.h"
#include "base/Navigator.h"
#include "distribution/AppDistribution.h"
#include "distribution/DistributionActions.h"
#include "frame/ToastHost.h"
#include "server/AppPreferences.h"
#include "server/Session.h"

#include <QCoroTimer>
#include <QUrlQuery>
#include <QtTest>

using namespace zefamo;
using namespace std::chrono_literals;

namespace {

// Counts refused attempts as well, while `text` keeps the last text that was accepted: a test can
// so tell a clipboard that was not asked from one that was asked and refused.
class RecordingClipboard : public Clipboard
{
public:
    bool setText(const QString &text) override
    {
        ++attempts;
        if (!works)
            return false;
        this->text = text;
        return true;
    }
    QString text;
    int attempts = 0;
    bool works = true;
};

// Answers on a later turn of the event loop, as a system share panel would.
class RecordingShare : public ShareFacility
{
public:
    // The arguments come by value, so they live in the coroutine's own frame across the wait. The
    // call is recorded before that wait, which lets a test see it while the share is still under
    // way.
    QCoro::Task<> share(QString text, std::optional<QRectF> origin) override
    {
        ++calls;
        lastText = text;
        lastOrigin = origin;
        // This wait runs on a real timer, so a test holding a FakeClock need not advance it. The
        // recorder is read again afterwards and must still exist then.
        co_await QCoro::sleepFor(10ms);
        // The failure comes out of the awaited task after the wait, not out of the call itself, so
        // the caller has to handle it when it resumes.
        if (!works)
            throw std::runtime_error("no share panel");
    }
    int calls = 0;
    QString lastText;
    std::optional<QRectF> lastOrigin;
    bool works = true;
};

// Puts the recorders in place for the length of one test. The members are already built when the
// constructor's body hands out their addresses.
struct Seams
{
    Seams()
    {
        Clipboard::setCurrent(&clipboard);
        ShareFacility::setCurrent(&share);
    }
    // The body of a destructor runs before the members are destroyed, so the process-wide pointers
    // are reset while the recorders still exist.
    ~Seams()
    {
        Clipboard::setCurrent(nullptr);
        ShareFacility::setCurrent(nullptr);
    }
    RecordingLauncher launcher;
    RecordingClipboard clipboard;
    RecordingShare share;
};
} // namespace

class ProfileTest : public QObject
{
    Q_OBJECT
private slots:
    void nameAndAvatarLetter_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("nothing stored") << QVariant() << QStringLiteral("هنرجو") << QStringLiteral("ه");
        QTest::newRow("a name") << QVariant(QStringLiteral("سارا محمدی")) << QStringLiteral("سارا محمدی")
                                << QStringLiteral("س");
        // A stored empty string is still a valid QVariant, so Session::displayName gives it back
        // instead of the default word used when the key is absent. The name is then empty, and the
        // letter differs from the one of the first row.
        QTest::newRow("empty name") << QVariant(QString()) << QString() << QStringLiteral("د");
        // This emoji lies outside the basic plane and takes two UTF-16 units in a QString. Taking
        // only the first QChar as the letter would give half a character, and this row would fail.
        QTest::newRow("a name starting with an emoji")
            << QVariant(QStringLiteral("🌟 سارا")) << QStringLiteral("🌟 سارا") << QStringLiteral("🌟");
    }
    void nameAndAvatarLetter()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, name);
        QFETCH(QString, letter);
        TestEnv env;
        // Written only when the row has a value, so that the first row meets a key that is really
        // absent.
        if (stored.isValid())
            env.prefs().setValue(Session::displayNameKey, stored);
        ProfilePage page;
        // Before the stored name is read.
        QCOMPARE(page.displayName(), QStringLiteral("هنرجو"));
        QCOMPARE(page.avatarLetter(), QStringLiteral("ه"));
        page.start();
        QCOMPARE(page.displayName(), name);
        QCOMPARE(page.avatarLetter(), letter);
    }

    void signingOutLeavesOnlyTheLogin()
    {
        TestEnv env;
        env.signIn();
        // This entry belongs to the program and not to the account, so it has to survive the
        // clearing of the account's preferences, unlike the student number stored next to it.
        env.prefs().setValue(AppPreferences::updateCachePrefix + QStringLiteral("ir.zefa.student"),
                             QStringLiteral("{}"));
        env.prefs().setValue(QStringLiteral("student_id"), 5001);
        Navigator &nav = StudentApp::studentNavigatorKey();
        nav.attach(QStringLiteral("StudentShell"));
        nav.push(QStringLiteral("ClassesPage"));
        nav.push(QStringLiteral("ProfilePage"));
        ProfilePage page;
        page.logout();
        // A second press while the first sign-out is under way must add nothing: the store's count
        // of removals below has to stay at one.
        page.logout();
        QTRY_COMPARE(nav.routes(), QStringList{QStringLiteral("LoginScreen")});
        QCOMPARE(env.store.removes, 1);
        QVERIFY(!env.store.values.contains(Session::tokenKey));
        // No server request, the account preferences gone, the update check's cache kept.
        QCOMPARE(env.server.requestCount(), 0);
        QSettings file(env.dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        QVERIFY(!file.contains(QStringLiteral("student_id")));
        QVERIFY(!file.contains(Session::displayNameKey));
        QCOMPARE(file.value(AppPreferences::updateCachePrefix + QStringLiteral("ir.zefa.student")).toString(),
                 QStringLiteral("{}"));
        // Back leads nowhere.
        nav.pop();
        // The login screen is the only route left, and a pop must not empty the stack or bring an
        // earlier page back.
        QCOMPARE(nav.routes(), QStringList{QStringLiteral("LoginScreen")});
    }

    // A back press while the store is still removing: the sign-out runs to its end all the same,
    // on the login screen.
    void signingOutCannotBeInterrupted()
    {
        TestEnv env;
        env.signIn();
        Navigator &nav = StudentApp::studentNavigatorKey();
        nav.attach(QStringLiteral("StudentShell"));
        nav.push(QStringLiteral("ProfilePage"));
        // Held by pointer so that the page can be destroyed right after the sign-out starts. The
        // rest of the sign-out must therefore not depend on the page being alive.
        auto page = std::make_unique<ProfilePage>();
        page->logout();
        nav.pop();
        page.reset();
        QTRY_COMPARE(nav.routes(), QStringList{QStringLiteral("LoginScreen")});
        QVERIFY(!env.store.values.contains(Session::tokenKey));
    }

    // A store that cannot remove the token: the account still cannot come back, the student is
    // told in Persian, and the next start removes the token.
    void failedRemovalFailsClosed()
    {
        TestEnv env;
        env.signIn();
        env.store.failRemoves = true;
        Navigator &nav = StudentApp::studentNavigatorKey();
        nav.attach(QStringLiteral("StudentShell"));
        nav.push(QStringLiteral("ProfilePage"));
        ProfilePage page;
        page.logout();
        QTRY_COMPARE(nav.routes(), QStringList{QStringLiteral("LoginScreen")});
        QTRY_VERIFY(ToastHost::instance().shown());
        // Session::clear throws this message only after the preferences are cleared, so by the
        // time it is shown the stored sign-in can no longer be used.
        QCOMPARE(takeToast(), Session::signOutIncompleteMessage);
        QVERIFY(env.store.values.contains(Session::tokenKey));
        QVERIFY(!env.prefs().contains(Session::signedInAtKey));
        // The token is still in the store, but without a stored sign-in moment signInFresh() is
        // false, so the check cannot come out as valid.
        QVERIFY(!runTask(Session::ensureValid()));
        // The next start.
        env.store.failRemoves = false;
        // This does something only because the failed sign-out left pendingRemovalKey set. It logs
        // a failed removal instead of throwing it, so the two checks below are what prove that the
        // token and the mark are gone.
        runTask(Session::finishPendingRemoval());
        QVERIFY(!env.store.values.contains(Session::tokenKey));
        QVERIFY(!env.prefs().contains(Session::pendingRemovalKey));
    }

    void licencesShipWithTheProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("Qt") << QStringLiteral("Qt 6") << QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE");
        // One entry has to carry both licences. The capitals of the first row's phrase do not
        // contain this one, as "LESSER" stands between the words, and the search is
        // case-sensitive, so each row needs its own heading in the text.
        QTest::newRow("Qt's GPL part")
            << QStringLiteral("Qt 6") << QStringLiteral("GNU GENERAL PUBLIC LICENSE");
        QTest::newRow("QCoro") << QStringLiteral("QCoro") << QStringLiteral("Permission is hereby granted");
        QTest::newRow("nlohmann/json")
            << QStringLiteral("JSON for Modern C++ (nlohmann/json)") << QStringLiteral("Niels Lohmann");
        QTest::newRow("QtKeychain") << QStringLiteral("QtKeychain")
                                    << QStringLiteral("Redistributions in binary form");
        QTest::newRow("Vazirmatn") << QStringLiteral("Vazirmatn") << QStringLiteral("SIL OPEN FONT LICENSE");
        QTest::newRow("Material Icons")
            << QStringLiteral("Material Icons") << QStringLiteral("Apache License");
    }
    void licencesShipWithTheProgram()
    {
        QFETCH(QString, name);
        QFETCH(QString, phrase);
        const QVariantList licences = ProfilePage::licences();
        QString text;
        for (const QVariant &entry : licences) {
            if (entry.toMap().value(QStringLiteral("name")).toString() == name)
                text = entry.toMap().value(QStringLiteral("text")).toString();
        }
        // When no entry has the name, `text` stays empty and fails here. The length also rules out
        // an entry that holds just a title or a short notice in place of the licence.
        QVERIFY2(text.size() > 800, qPrintable(name));
        QVERIFY(text.contains(phrase));
        ProfilePage page;
        QCOMPARE(page.aboutTitle(), QStringLiteral("زفامو ") + AppConfig::version());
    }

    void licenceParagraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("lines stay together")
            << QStringLiteral("one\ntwo\n\nthree")
            << QStringList{QStringLiteral("one\ntwo"), QStringLiteral("three")};
        // The blank lines at the start give no paragraph, the three in the middle count as one
        // break, and the newline at the end adds nothing: two paragraphs remain, the first with
        // the leading spaces of both its lines.
        QTest::newRow("indentation kept, runs of blank lines are one break")
            << QStringLiteral("\n\n  0. Definitions.\n     \"This License\"\n\n\n\nEND\n")
            << QStringList{QStringLiteral("  0. Definitions.\n     \"This License\""), QStringLiteral("END")};
        QTest::newRow("a line of spaces is blank")
            << QStringLiteral("a\n \t \nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // Each "\r\n" is one line end, and so is a lone "\r". The lines are a, b, blank, c, blank,
        // d, which gives "a\nb", "c" and "d"; counting "\r\n" as two ends would part a from b.
        QTest::newRow("Windows and old Mac line ends")
            << QStringLiteral("a\r\nb\r\n\r\nc\r\rd")
            << QStringList{QStringLiteral("a\nb"), QStringLiteral("c"), QStringLiteral("d")};
        // The result is an empty list, not a list holding one empty string, which is what
        // splitting an empty text would give.
        QTest::newRow("nothing") << QString() << QStringList{};
        QTest::newRow("only blank lines") << QStringLiteral("\n  \n\n") << QStringList{};
    }
    void licenceParagraphs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paragraphs);
        QCOMPARE(ProfilePage::paragraphsOf(text), paragraphs);
    }

    // The dialog shows a licence by its paragraphs: together they hold every line of its text.
    void licenceParagraphsHoldTheWholeText()
    {
        for (const QVariant &entry : ProfilePage::licences()) {
            const QVariantMap licence = entry.toMap();
            const QString name = licence.value(QStringLiteral("name")).toString();
            QStringList lines;
            for (const QString &line : licence.value(QStringLiteral("text")).toString().split(u'\n')) {
                // Blank lines are left out because paragraphs do not keep them. A line holding
                // only "\r" is trimmed to nothing and is left out too.
                if (!line.trimmed().isEmpty())
                    lines.append(QString(line).remove(u'\r'));
            }
            const QStringList paragraphs = licence.value(QStringLiteral("paragraphs")).toStringList();
            // The comparison below would also pass if all the lines were run together in one
            // paragraph, so the split itself is checked here.
            QVERIFY2(paragraphs.size() > 1, qPrintable(name));
            // Compares order and indentation as well as words: a line lost, moved or trimmed by
            // the splitting shows up.
            QCOMPARE(paragraphs.join(u'\n').split(u'\n'), lines);
        }
    }

    void supportMailAddress()
    {
        const QString uri = DistributionActions::supportUri();
        // The subject is percent-encoded UTF-8, the first letter being the two bytes D9 BE. The
        // space is written %20 because a plus sign in a mailto address is not read as a space.
        QCOMPARE(uri, QStringLiteral("mailto:") + AppConfig::supportEmail() +
                          QStringLiteral("?subject=%D9%BE%D8%B4%D8%AA%DB%8C%D8%A8%D8%A7%D9%86%DB%8C%20"
                                         "%D8%B2%D9%81%D8%A7%D9%85%D9%88"));
        const QUrl url = QUrl::fromEncoded(uri.toUtf8());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("پشتیبانی زفامو"));
    }

    void shareTextEndsWithTheLink()
    {
        const QString link = AppDistribution::link(AppDistribution{});
        QVERIFY(link.startsWith(QStringLiteral("https://")));
        QVERIFY(link.endsWith(u'/'));
        const QStringList lines = DistributionActions::shareText(AppDistribution{}).split(u'\n');
        // Exactly three also means that no newline follows the link, as that would add a fourth,
        // empty line.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(
            lines[0],
            QStringLiteral(
                "با «زفامو» برنامهٔ کلاس‌ها، تکالیف و نمره‌ها را یک‌جا دنبال کنید و با استاد در ارتباط باشید."));
        QCOMPARE(lines[1], QStringLiteral("برای آشنایی و شروع، این لینک را باز کنید:"));
        QCOMPARE(lines[2], link);
    }

    void shareWaitsForTheChannel()
    {
        Seams seams;
        DistributionActions actions;
        QVERIFY(actions.resolving());
        actions.start();
        // Pressed before the channel is known, a share is dropped and not queued: the total at the
        // end is still one, made by the later press.
        actions.share(QRectF(10, 20, 300, 120));
        QCOMPARE(seams.share.calls, 0);
        QTRY_VERIFY(!actions.resolving());
        QCOMPARE(actions.distribution().channel, QStringLiteral("website"));
        actions.share(QRectF(10, 20, 300, 120));
        QVERIFY(actions.busy());
        // Refused because a share is running. Had it gone through, the count would be two and the
        // last origin this empty rectangle.
        actions.share(QRectF());
        QTRY_VERIFY(!actions.busy());
        QCOMPARE(seams.share.calls, 1);
        QCOMPARE(seams.share.lastOrigin, std::optional<QRectF>(QRectF(10, 20, 300, 120)));
        QCOMPARE(seams.share.lastText, DistributionActions::shareText(actions.distribution()));
        QCOMPARE(seams.clipboard.attempts, 0);
    }

    // What each missing facility falls back to.
    void fallbacks_data()
    {
        QTest::addColumn<bool>("shareAction");
        QTest::addColumn<bool>("facilityWorks"); // the launcher or the share panel
        QTest::addColumn<bool>("clipboardWorks");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("dialog");
        // The clipboard works in this row although it is not needed, so the check for zero
        // attempts proves that a success leaves it alone. The table has three outcomes for each
        // action: the facility works and nothing is said; it fails and the text is copied with a
        // notice; both fail and the dialog offers the text.
        QTest::newRow("support: mail program opens") << false << true << true << QString() << false;
        QTest::newRow("support: no mail program")
            << false << false << true << DistributionActions::noMailNotice << false;
        QTest::newRow("support: no clipboard either") << false << false << false << QString() << true;
        QTest::newRow("share: panel works") << true << true << true << QString() << false;
        QTest::newRow("share: no panel")
            << true << false << true << DistributionActions::noShareNotice << false;
        QTest::newRow("share: no clipboard either") << true << false << false << QString() << true;
    }
    void fallbacks()
    {
        QFETCH(bool, shareAction);
        QFETCH(bool, facilityWorks);
        QFETCH(bool, clipboardWorks);
        QFETCH(QString, notice);
        QFETCH(bool, dialog);
        FakeClock clock;
        Seams seams;
        seams.launcher.answer = facilityWorks;
        seams.share.works = facilityWorks;
        seams.clipboard.works = clipboardWorks;
        DistributionActions actions;
        QSignalSpy notices(&actions, &DistributionActions::notice);
        actions.start();
        QTRY_VERIFY(!actions.resolving());
        // For support the text to copy is the bare mail address, not the mailto link that is
        // handed to the launcher.
        const QString expected =
            shareAction ? DistributionActions::shareText(actions.distribution()) : AppConfig::supportEmail();
        if (shareAction)
            actions.share(QRectF());
        else
            actions.support();
        // The clock is moved only after the request has gone out, so that a settling time counted
        // from the request can run out.
        QTRY_VERIFY(seams.share.calls + seams.launcher.opened.size() == 1);
        clock.advance(DistributionActions::mailSettle);
        // With the dialog open the actions stay busy until it is closed, so waiting here would
        // time out in those rows.
        if (!dialog)
            QTRY_VERIFY(!actions.busy());
        if (!shareAction)
            QCOMPARE(seams.launcher.opened.constFirst().toString(QUrl::FullyEncoded),
                     DistributionActions::supportUri());
        QCOMPARE(notices.size(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty()) {
            QCOMPARE(notices.first().first().toString(), notice);
            // The clipboard is compared only in rows with a notice, as those are the ones where
            // the copy was made.
            QCOMPARE(seams.clipboard.text, expected);
        }
        if (facilityWorks)
            QCOMPARE(seams.clipboard.attempts, 0);
        if (dialog) {
            // The text waits in the dialog, and nothing else runs until it is closed.
            QTRY_COMPARE(actions.copyText(), expected);
            QVERIFY(actions.busy());
            actions.support();
            actions.share(QRectF());
            // Both presses above were refused while the dialog was open, so the sum still holds
            // only the first request.
            QCOMPARE(seams.share.calls + seams.launcher.opened.size(), 1);
            actions.closeCopyDialog();
            QVERIFY(actions.copyText().isEmpty());
            QVERIFY(!actions.busy());
        }
    }

    void supportPressedTwiceOpensOneMailWindow()
    {
        FakeClock clock;
        Seams seams;
        DistributionActions actions;
        // Unlike a share, support works without start(): the link is opened within the first call,
        // and the second finds the actions busy.
        actions.support();
        actions.support();
        QCOMPARE(seams.launcher.opened.size(), 1);
        clock.advance(DistributionActions::mailSettle);
        clock.deliver();
        QVERIFY(!actions.busy());
        // The block ends with the settling time, so a later press opens the mail program again.
        actions.support();
        QCOMPARE(seams.launcher.opened.size(), 2);
    }
};

// No window is shown by these tests, so a core application with its event loop is enough and no
// display is needed.
QTEST_GUILESS_MAIN(ProfileTest)
#include "tst_profile.moc"
