// A conversation of 10,000 messages open in the client's window (offscreen): the resident memory
// it adds to the idle signed-in shell, and how many bubbles exist while the list is scrolled from
// the newest message to the oldest.
//   build/bin/bench_conversation [--messages 10000]

#include "DemoPortal.h"
#include "SampleSession.h"
#include "app/QuickItems.h"
#include "app/Startup.h"
#include "base/AppConfig.h"
#include "base/Routes.h"
#include "chat/ChatApi.h"
#include "chat/ChatConversationPage.h"
#include "chat/ChatMessages.h"
#include "server/AppPreferences.h"
#include "server/OfflineStore.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {
// Linux gives the counts of statm in pages, and the second field is the resident set. It is scaled
// by the system's page size: 25,600 pages of 4,096 bytes make 100 MB. The answer is -1 when the
// file can't be opened or has fewer than two fields.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

// Ids run on from firstId without gaps. Sender and text both follow i % 4, and the "#i" at the end
// keeps the texts distinct though only four lines are used. A count of zero or less gives an empty
// array.
zefamo::Json messages(qint64 firstId, int count)
{
    zefamo::Json items = zefamo::Json::array();
    const char *lines[] = {
        "تمرین این هفته را کسی حل کرده؟", "بله، از فصل دوم.",
        "بخش دوم را متوجه نشدم، می‌شود توضیح بدهید؟ فایل جزوه را در بخش فایل‌ها گذاشتم.",
        "See https://example.com/notes for the slides"};
    for (int i = 0; i < count; ++i) {
        items.push_back(zefamo::Json{{"messageId", firstId + i},
                                     {"isMine", i % 4 == 0},
                                     {"senderName", i % 4 == 0 ? "سارا محمدی" : "رضا کریمی"},
                                     {"text", std::string(lines[i % 4]) + " #" + std::to_string(i)},
                                     {"sentAt", "2026-12-01T10:00:00Z"},
                                     {"attachment", nullptr}});
    }
    return items;
}

// Counts the children of the view's contentItem that carry a valid modelData, so helper items
// without one are left out. The list has to be a view with a contentItem.
int liveBubbles(QQuickItem *list)
{
    int live = 0;
    const auto children = list->property("contentItem").value<QQuickItem *>()->childItems();
    for (QQuickItem *child : children)
        live += child->property("modelData").isValid() ? 1 : 0;
    return live;
}
} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so this has to come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption countOption(QStringLiteral("messages"), QStringLiteral("Messages held."),
                                   QStringLiteral("n"), QStringLiteral("10000"));
    parser.addOption(countOption);
    parser.process(app);
    const int count = parser.value(countOption).toInt();

    // Preferences go to a file in a temporary folder, which is removed when main returns, so a run
    // starts from empty preferences.
    QTemporaryDir dir;
    zefamo::AppPreferences::useFile(dir.filePath(QStringLiteral("prefs.ini")));
    sample::SessionOnlyStore store;
    zefamo::Session::setSecureStore(&store);
    DemoInstitute::Settings settings;
    settings.teacherReplies = false;
    DemoPortal portal(settings);
    // What listen returns becomes the port in the address, so the server is started before the
    // client learns where to call, and both come before signing in.
    zefamo::AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(portal.listen(0)));
    if (!sample::signIn(QStringLiteral("sara")))
        return 1;

    zefamo::setUpApplication(app);
    QQmlApplicationEngine engine;
    zefamo::setUpEngine(engine);
    engine.load(zefamo::mainQmlUrl());
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(420, 820);
    window->show();
    // Polls for at most 500 × 20 ms, about 10 seconds, and goes on even if the strip hasn't
    // appeared.
    for (int i = 0; i < 500 && !zefamo::findQuickItem(window->contentItem(), QStringLiteral("classStrip"));
         ++i)
        sample::wait(20);
    // A further ten seconds for the shell to settle. Memory read too early would put part of the
    // shell's own loading into the conversation's growth.
    sample::wait(10'000);
    const double idle = residentMegabytes();

    zefamo::Routes::openChatRoom(501, QStringLiteral("پایتون"));
    QQuickItem *page = nullptr;
    for (int i = 0; i < 500 && !page; ++i) {
        sample::wait(20);
        page = zefamo::findQuickItem(window->contentItem(), QStringLiteral("conversationPage"));
    }
    auto *logic = page->property("logic").value<zefamo::ChatConversationPage *>();
    // The top-up below subtracts what the first load brought, so count() has to be final by then.
    // This wait has no time limit.
    while (logic->timeline()->initialLoading())
        sample::wait(20);
    // Fills the list up to the wanted length: with 200 messages loaded and 10,000 asked for, 9,800
    // are added. If more are loaded than asked for, nothing is added.
    logic->timeline()->messages()->mergeNewest(
        messages(1'000'000, count - logic->timeline()->messages()->count()));
    QQuickItem *list = zefamo::findQuickItem(window->contentItem(), QStringLiteral("messageList"));
    QMetaObject::invokeMethod(list, "showNewest");
    sample::wait(10'000);
    const double open = residentMegabytes();

    // From the newest to the oldest, a screen at a time, a frame apart.
    int most = liveBubbles(list);
    int steps = 0;
    list->setProperty("followEnd", false);
    // Ends at the top of the list or after 100,000 steps, whichever comes first.
    while (!list->property("atYBeginning").toBool() && steps < 100'000) {
        const qreal y = list->property("contentY").toReal();
        // Nine tenths of the height, so neighbouring screens overlap: a list 700 high moves by 630
        // each step.
        list->setProperty("contentY", y - list->height() * 0.9);
        // About one frame at 60 Hz, giving the view time to create and drop bubbles before they
        // are counted.
        sample::wait(16);
        most = std::max(most, liveBubbles(list));
        ++steps;
        // A contentY that did not get smaller means the list has stopped moving, and going on
        // would only use up the remaining steps.
        if (list->property("contentY").toReal() >= y)
            break;
    }
    const double scrolled = residentMegabytes();

    const int held = logic->timeline()->messages()->count();

    // What was kept of a conversation this long, read back as a page opened without the network
    // reads it (the kept answer, then the message list built from it); the median of five.
    const QString keptPath = QStringLiteral("/api/chat/classes/501/messages");
    // An object with "items", the same shape as the demo server's message pages, holding exactly
    // count messages so that the check in the loop can compare against it.
    const zefamo::Json keptPage{{"items", messages(1, count)}};
    zefamo::OfflineStore::keepAnswer(keptPath, keptPage, zefamo::OfflineStore::accountFolder());
    std::vector<double> reads;
    std::vector<double> shown;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto kept = zefamo::OfflineStore::answer(keptPath);
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!kept)
            return 1;
        zefamo::ChatMessages list;
        // Restarted after the model exists, so the second figure covers the merge into an empty
        // list and not the read before it.
        timer.restart();
        list.mergeNewest(zefamo::ChatApi::itemsOf(kept->value));
        shown.push_back(double(timer.nsecsElapsed()) / 1e6);
        // A merge that dropped messages would look faster than it is, so a short list fails the
        // run.
        if (list.count() != count)
            return 1;
    }
    // Sorted so that index 2 is the median: one slow round, such as a cold first read, doesn't
    // move it.
    std::sort(reads.begin(), reads.end());
    std::sort(shown.begin(), shown.end());

    std::printf("%-58s %10s\n", "measure", "value");
    std::printf("%-58s %10.1f\n", "resident memory, idle signed-in shell (MB)", idle);
    std::printf("%-58s %10.1f\n",
                qPrintable(QStringLiteral("resident memory, conversation of %1 open (MB)").arg(held)), open);
    std::printf("%-58s %10.1f\n", "growth over the idle shell (MB; goal < 40)", open - idle);
    std::printf("%-58s %10.1f\n", "resident memory after scrolling to the oldest (MB)", scrolled);
    std::printf("%-58s %10d\n", "screens scrolled from the newest to the oldest", steps);
    std::printf("%-58s %10d\n", "most bubbles alive at once while scrolling", most);
    std::printf("%-58s %10d\n", "messages held", held);
    std::printf("%-58s %10.1f\n",
                qPrintable(QStringLiteral("offline cache: kept conversation of %1 read (ms)").arg(count)),
                reads[2]);
    std::printf("%-58s %10.1f\n",
                qPrintable(QStringLiteral("offline cache: its %1 messages into the list (ms)").arg(count)),
                shown[2]);
    // The exit status checks two goals: growth of 39.9 MB with 99 bubbles passes, while 40 MB or
    // 100 bubbles fails. The scrolling memory and the cache times are reported without a limit.
    return (open - idle) < 40 && most < 100 ? 0 : 1;
}
