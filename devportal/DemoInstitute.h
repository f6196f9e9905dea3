#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// An answer of the demo portal: a status with a JSON body, or raw bytes.
struct DemoAnswer
{
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    std::optional<QByteArray> raw;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;

    static DemoAnswer ok(nlohmann::json body) { return DemoAnswer{200, std::move(body), {}, "application/json; charset=utf-8", {}}; }
    static DemoAnswer message(int status, const QString &text)
    {
        return DemoAnswer{status, nlohmann::json{{"message", text.toStdString()}}, {}, "application/json; charset=utf-8", {}};
    }
    static DemoAnswer bytes(QByteArray data, QByteArray type)
    {
        return DemoAnswer{200, nlohmann::json::object(), std::move(data), std::move(type), {}};
    }
};

// What the demo portal is told at start: the client builds it offers and the recovery timings.
struct DemoSettings
{
    int latestBuild = 1;
    int minSupportedBuild = 1;
    int codeLifetimeSeconds = 300;
    int resendAfterSeconds = 60;
    // The hostile sample: every text served is rewritten (see DemoHostile).
    bool hostile = false;
    // A teacher answers a few seconds after a student writes in a class conversation.
    bool teacherReplies = true;
    int replyDelayMs = 4000;
};

// The sample institute: one branch, its people, courses, classes, sessions, files, notifications
// and conversations, held in memory and changed by the requests.
class DemoInstitute
{
public:
    struct Account
    {
        QString userName;
        QString password;
        QString role; // Student, Teacher
        qint64 userId;
        qint64 studentId; // 0 for staff
        QString name;
        QString lastName;
        QString mobile;
        QString fullName() const { return name + u' ' + lastName; }
    };

    using Settings = DemoSettings;

    explicit DemoInstitute(QDate today = QDate::currentDate(), Settings settings = {});

    const std::vector<Account> &accounts() const { return m_accounts; }
    const Account *account(qint64 userId) const;
    const Account *signIn(const QString &userName, const QString &password) const;
    // The code last sent by SMS (the console shows it too), for the tests.
    // The latest recovery code sent to `userName` (any student when empty), as its SMS said.
    QString lastRecoveryCode(const QString &userName = {}) const
    {
        return userName.isEmpty() ? m_lastCode : m_lastCodes.value(userName.toLower());
    }

    // Adds the teachers' answers that are due by `now`.
    void deliverReplies(const QDateTime &now);

    // Portal
    DemoAnswer dashboard(const Account &a) const;
    DemoAnswer classes(bool history) const;
    DemoAnswer courses(const Account &a) const;
    DemoAnswer courseDetails(const Account &a, qint64 courseId) const;
    DemoAnswer selectCourse(const Account &a, const nlohmann::json &body);
    DemoAnswer unselectCourse(const Account &a, qint64 courseId);
    DemoAnswer classFiles(qint64 classId) const;
    DemoAnswer classFile(qint64 classId, qint64 fileId) const;
    DemoAnswer courseFile(const Account &a, qint64 courseId, qint64 fileId) const;
    DemoAnswer attendance(const Account &a) const;
    DemoAnswer notifications(const Account &a) const;
    DemoAnswer markNotificationRead(const Account &a, qint64 id);
    DemoAnswer changePassword(const Account &a, const nlohmann::json &body);

    // Learning
    DemoAnswer sessions(qint64 classId) const;
    DemoAnswer sessionDetail(const Account &a, qint64 classId, const QString &dateKey) const;
    DemoAnswer taskFile(qint64 classId, qint64 taskId) const;

    // Chat
    DemoAnswer conversations(const Account &a) const;
    DemoAnswer classMessages(const Account &a, qint64 classId, std::optional<qint64> beforeId) const;
    DemoAnswer postClassText(const Account &a, qint64 classId, const nlohmann::json &body);
    DemoAnswer postClassFile(const Account &a, qint64 classId, const QString &fileName, const QByteArray &type,
                             const QByteArray &content);
    DemoAnswer markClassRead(const Account &a, qint64 classId);
    DemoAnswer members(qint64 classId) const;
    DemoAnswer recipients(const Account &a) const;
    DemoAnswer directMessages(const Account &a, const QString &type, qint64 id, std::optional<qint64> beforeId) const;
    DemoAnswer postDirectText(const Account &a, const QString &type, qint64 id, const nlohmann::json &body);
    DemoAnswer postDirectFile(const Account &a, const QString &type, qint64 id, const QString &fileName,
                              const QByteArray &contentType, const QByteArray &content);
    DemoAnswer attachment(const Account &a, qint64 attachmentId) const;

    // Password recovery and the update check (no sign-in).
    DemoAnswer sendRecoveryCode(const nlohmann::json &body);
    DemoAnswer verifyRecoveryCode(const nlohmann::json &body);
    DemoAnswer resetPassword(const nlohmann::json &body);
    // What the update check offers; changed while the portal runs through its admin call.
    void setBuilds(int latest, int minimum)
    {
        m_settings.latestBuild = latest;
        m_settings.minSupportedBuild = minimum;
    }
    int latestBuild() const { return m_settings.latestBuild; }
    int minSupportedBuild() const { return m_settings.minSupportedBuild; }
    DemoAnswer updateCheck(const QString &app, const QString &platform, const QString &channel, int build) const;

    static constexpr qint64 kMaxUpload = 20 * 1024 * 1024;

private:
    struct Course
    {
        qint64 id;
        QString title;
        QString description;
        QString teacher;
    };
    struct ClassInfo
    {
        qint64 id;
        QString name;
        qint64 teacherUserId;
        QString status;
        QDate start;
        QDate end;
        QString schedule;
        nlohmann::json scores;
        QList<qint64> studentUserIds;
    };
    struct Session
    {
        QDate date;
        int index;
    };
    struct Attachment
    {
        qint64 id;
        QString fileName;
        QByteArray contentType;
        QByteArray content;
        QString conversation;
    };
    struct Message
    {
        qint64 id;
        qint64 senderUserId; // 0: a person who has no account here
        QString senderName;
        QString text;
        QDateTime sentAt;
        qint64 attachmentId = 0;
    };
    struct Notification
    {
        qint64 id;
        QString title;
        QString message;
        QDateTime createdAt;
    };
    struct Challenge
    {
        QString id;
        qint64 userId;
        QString mobile;
        QString code;
        QDateTime expiresAt;
        int attempts = 0;
        bool verified = false;
    };

    Account *mutableAccount(qint64 userId);
    void seedPeople();
    void seedCourses();
    void seedClasses();
    void seedConversations();
    const ClassInfo *classInfo(qint64 id) const;
    bool isMember(const Account &a, const ClassInfo &c) const;
    QList<Session> sessionsOf(const ClassInfo &c) const;
    nlohmann::json classJson(const ClassInfo &c) const;
    nlohmann::json fileJson(const QString &path, int fileId, const QDate &created) const;
    nlohmann::json attendanceOf(const ClassInfo &c, const Session &s, qint64 userId) const;
    nlohmann::json messageJson(const Message &m, const Account &viewer) const;
    DemoAnswer messagePage(const QString &conversation, const Account &a, std::optional<qint64> beforeId) const;
    DemoAnswer postText(const QString &conversation, const Account &a, const nlohmann::json &body);
    DemoAnswer postFile(const QString &conversation, const Account &a, const QString &fileName, const QByteArray &type,
                        const QByteArray &content);
    std::optional<QString> directConversation(const Account &a, const QString &type, qint64 id) const;
    QString teacherName(qint64 userId) const;
    static QString weekday(const QDate &date);
    static QString iso(const QDate &date);
    static QString isoUtc(const QDateTime &moment);

    QDate m_today;
    Settings m_settings;
    QString m_branchName;
    qint64 m_branchId = 12;
    std::vector<Account> m_accounts;
    std::vector<Course> m_courses;
    std::vector<ClassInfo> m_classes;
    QHash<qint64, QSet<qint64>> m_selectedCourses;   // user -> courses
    std::vector<Notification> m_notifications;
    QHash<qint64, QSet<qint64>> m_readNotifications; // user -> notifications
    QMap<QString, std::vector<Message>> m_conversations;
    QHash<QString, QHash<qint64, qint64>> m_lastRead; // conversation -> user -> last read message id
    QMap<qint64, Attachment> m_attachments;
    qint64 m_nextMessageId = 1;
    qint64 m_nextAttachmentId = 1;
    QHash<QString, Challenge> m_challenges;
    QHash<qint64, QDateTime> m_lastCodeSent; // user -> moment
    QString m_lastCode;
    QHash<QString, QString> m_lastCodes; // user name (lower case) -> code
    struct Reply
    {
        QString conversation;
        qint64 teacherUserId;
        QDateTime due;
    };
    std::vector<Reply> m_replies;
    int m_repliesSent = 0;
};
