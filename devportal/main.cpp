#include "DemoPortal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zefamo-devportal"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demo portal for the Zefamo student client (loopback only)"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    parser.addOption(portOption);
    parser.process(app);

    DemoPortal portal;
    const quint16 port = portal.listen(quint16(parser.value(portOption).toUInt()));
    QTextStream out(stdout);
    if (port == 0) {
        QTextStream(stderr) << "Could not listen on 127.0.0.1:" << parser.value(portOption) << "\n";
        return 1;
    }
    out << "Zefamo demo portal listening on http://127.0.0.1:" << port << " (loopback only)\n";
    out << "Sample accounts (user name / password / role):\n";
    for (const auto &account : portal.accounts())
        out << "  " << account.userName << " / " << account.password << " / " << account.role << "\n";
    out.flush();
    return app.exec();
}
