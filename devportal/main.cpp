#include "DemoPortal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The sample image is drawn with Qt's painter, which needs a GUI application (no window is shown).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so QT_QPA_PLATFORM has to be
    // set before it. A value already in the environment wins over "offscreen".
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zefamo-devportal"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Demo portal for the Zefamo student client (loopback only)"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"),
                                  QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    QCommandLineOption delayOption(QStringLiteral("delay-ms"), QStringLiteral("Delay every answer."),
                                   QStringLiteral("ms"), QStringLiteral("0"));
    QCommandLineOption failOption(
        QStringLiteral("fail"),
        QStringLiteral("Answer PATH (a prefix) with STATUS, e.g. /api/portal/dashboard=500. "
                       "Repeatable."),
        QStringLiteral("PATH=STATUS"));
    QCommandLineOption dropOption(
        QStringLiteral("drop"), QStringLiteral("Drop connections to PATH (a prefix) unanswered. Repeatable."),
        QStringLiteral("PATH"));
    QCommandLineOption latestOption(QStringLiteral("latest-build"),
                                    QStringLiteral("Latest build of the client."), QStringLiteral("n"),
                                    QStringLiteral("1"));
    QCommandLineOption minimumOption(QStringLiteral("min-build"), QStringLiteral("Oldest supported build."),
                                     QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption codeOption(QStringLiteral("code-lifetime"),
                                  QStringLiteral("Recovery code lifetime in seconds."), QStringLiteral("s"),
                                  QStringLiteral("300"));
    QCommandLineOption resendOption(QStringLiteral("resend-after"),
                                    QStringLiteral("Seconds before another recovery code may be sent."),
                                    QStringLiteral("s"), QStringLiteral("60"));
    QCommandLineOption sampleOption(
        QStringLiteral("sample"),
        QStringLiteral("Sample data: \"normal\" (default) or \"hostile\" (every text "
                       "rewritten as a broken or hacked server could send it)."),
        QStringLiteral("name"), QStringLiteral("normal"));
    QCommandLineOption quietOption(
        QStringLiteral("no-replies"),
        QStringLiteral("Teachers do not answer what students write in class conversations."));
    parser.addOption(quietOption);
    QCommandLineOption bigFileOption(
        QStringLiteral("big-file-mb"),
        QStringLiteral("Every class with files gets one more of N megabytes, generated as "
                       "it is sent (for measuring large downloads)."),
        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(bigFileOption);
    QCommandLineOption tokensOption(
        QStringLiteral("live-tokens"),
        QStringLiteral("Accept the sessions of an earlier run: a file holding what GET /__admin/live-tokens "
                       "answered there."),
        QStringLiteral("file"));
    parser.addOption(tokensOption);
    parser.addOptions({sampleOption, portOption, delayOption, failOption, dropOption, latestOption,
                       minimumOption, codeOption, resendOption});
    // Every option must be added before this call: process() prints an error and exits the program
    // on an option it does not know, and it also ends the program after showing --help.
    parser.process(app);

    DemoInstitute::Settings settings;
    // toInt() gives 0 for text that is not a number, so a mistyped value here counts as 0 and not
    // as the option's default, which applies only when the option is absent.
    settings.latestBuild = parser.value(latestOption).toInt();
    settings.minSupportedBuild = parser.value(minimumOption).toInt();
    settings.codeLifetimeSeconds = parser.value(codeOption).toInt();
    settings.resendAfterSeconds = parser.value(resendOption).toInt();
    settings.bigFileMb = parser.value(bigFileOption).toInt();
    const QString sample = parser.value(sampleOption);
    // Checked before the portal is built, so below this point the sample is one of the two names
    // and a single comparison settles the hostile flag.
    if (sample != u"normal" && sample != u"hostile") {
        QTextStream(stderr) << "Unknown sample: " << sample << " (normal or hostile)\n";
        return 2;
    }
    settings.hostile = sample == u"hostile";
    settings.teacherReplies = !parser.isSet(quietOption);
    DemoPortal portal(settings);
    // faults() returns a reference to the portal's own switches, so these writes take effect
    // directly. The settings were passed by value, and changing them from here on would not reach
    // the portal.
    portal.faults().delayMs = parser.value(delayOption).toInt();
    for (const QString &fail : parser.values(failOption)) {
        // The last '=' separates path and status, so a path may itself hold one. For
        // "/api/portal/dashboard=500" eq is 21, giving the 21-character path and the status 500.
        // An argument without '=' (-1) or with an empty path (0) is skipped silently, and a path
        // given twice keeps its last status.
        const qsizetype eq = fail.lastIndexOf(u'=');
        if (eq > 0)
            portal.faults().failures.insert(fail.left(eq), fail.mid(eq + 1).toInt());
    }
    portal.faults().drops = parser.values(dropOption);
    if (parser.isSet(tokensOption)) {
        QFile file(parser.value(tokensOption));
        // The order matters: readAll() runs only once the file is open, and acceptTokens() then
        // rejects text of the wrong shape. Either failure stops the start, so the portal never
        // runs without the sessions that were asked for.
        if (!file.open(QIODevice::ReadOnly) || !portal.acceptTokens(file.readAll())) {
            QTextStream(stderr) << "Cannot read the sessions in " << parser.value(tokensOption) << "\n";
            return 2;
        }
    }

    const quint16 port = portal.listen(quint16(parser.value(portOption).toUInt()));
    QTextStream out(stdout);
    // 0 can only mean failure here, because a request for port 0 returns the number of the free
    // port picked. The address printed below therefore uses this result and not the option's text.
    if (port == 0) {
        QTextStream(stderr) << "Could not listen on 127.0.0.1:" << parser.value(portOption) << "\n";
        return 1;
    }
    out << "Zefamo demo portal listening on http://127.0.0.1:" << port << " (loopback only)\n";
    out << "Sample accounts (user name / password / role / mobile for recovery):\n";
    for (const auto &account : portal.accounts()) {
        if (!account.userName.isEmpty())
            out << "  " << account.userName << " / " << account.password << " / " << account.role << " / "
                << account.mobile << "\n";
    }
    out << "Recovery codes are printed here when they are sent.\n";
    out << "Admin on loopback: POST /__admin/expire-tokens, GET|POST /__admin/faults "
           "{\"delayMs\":0,\"fail\":{\"/api/...\":500},\"drop\":[\"/api/...\"]}\n";
    out << "  POST /__admin/teacher-message {\"classId\":501,\"text\":\"...\"} (the class's teacher writes), "
           "POST /__admin/notification {\"title\":\"...\",\"message\":\"...\"} (a new portal notification)\n";
    out << "  POST /__admin/direct-message {\"userName\":\"sara\",\"recipientType\":\"staff\",\"recipientId\":1,"
           "\"text\":\"...\"} (a direct message to the student)\n";
    out << "  POST /__admin/grade {\"classId\":501,\"kind\":\"final\",\"score\":18.5} (a grade, with the portal's "
           "notification of it)\n";
    out << "  GET /__admin/live-tokens (the sessions accepted now; start again with --live-tokens FILE to keep "
           "them)\n";
    out << "  POST /__admin/nested {\"path\":\"/api/chat/classes\",\"depth\":200000} answers that path with JSON "
           "nested 200000 deep (depth 0, or DELETE /__admin/nested, turns it off)\n";
    // QTextStream buffers its output, and exec() blocks until the application quits, so without
    // this flush the port and accounts could stay unseen while the portal is running.
    out.flush();
    return app.exec();
}
