// Every fixed text the client shows, pinned to its letters: a changed word, a lost zero-width
// non-joiner or an Arabic letter in place of a Persian one fails here, whatever the code compares
// with elsewhere.

#include "account/ChangePasswordPage.h"
#include "account/LoginScreen.h"
#include "account/PasswordRecoveryPage.h"
#include "base/DistributionShareNative.h"
#include "base/MediaPlatformNative.h"
#include "base/SecureStore.h"
#include "chat/ChatApi.h"
#include "chat/ChatConversationPage.h"
#include "distribution/AppUpdateGate.h"
#include "distribution/DistributionActions.h"
#include "frame/HeldFile.h"
#include "frame/ShowToastError.h"
#include "frame/StudentWidgets.h"
#include "persian/DateHelper.h"
#include "portal/LearningFileTile.h"
#include "portal/StudentCoursesPage.h"
#include "server/ApiClient.h"
#include "server/LearningApi.h"
#include "server/Session.h"

#include <QRegularExpression>
#include <QTest>

using namespace zefamo;

// Holds the client's user-facing texts against hand-written copies in one data-driven Qt test. The
// data slot fills a table of rows, each pairing a constant read through its class with the
// expected wording. Qt Test then runs the test slot once per row, which first compares the two
// strings and then applies general spelling and spacing rules to the text. No object of the tested
// classes is constructed, and the rows share no state, so their order is free. Nothing discovers
// constants automatically: a new message is covered only once a row is added for it.
class MessagesTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with the test by name: the same name plus "_data" is called first to
    // build the table and does not count as a test itself. Renaming one slot without the other
    // breaks the link, and the fetches below would find no columns.
    void everyTextAsWritten_data()
    {
        // Columns must exist before the first row is added. Each row then streams its values in
        // this order, constant first and written second, and the column names are looked up again
        // as strings by QFETCH.
        QTest::addColumn<QString>("constant");
        QTest::addColumn<QString>("written");
        // The row tag is plain text that Qt prints beside a failure, so it spells out the
        // qualified name of the constant. The compiler doesn't check it against the value streamed
        // after it; keep both in step when renaming.
        QTest::newRow("ChangePasswordPage::currentMissingMessage")
            << ChangePasswordPage::currentMissingMessage << QStringLiteral("رمز فعلی را وارد کنید.");
        // The digits are part of the pinned text and are Persian ones: ۶ and ۲۵۶, not 6 and 256.
        // This row fixes only the wording, so changing a length limit elsewhere would not make it
        // fail.
        QTest::newRow("ChangePasswordPage::lengthMessage")
            << ChangePasswordPage::lengthMessage
            << QStringLiteral("رمز جدید باید بین ۶ تا ۲۵۶ کاراکتر باشد.");
        QTest::newRow("ChangePasswordPage::mismatchMessage")
            << ChangePasswordPage::mismatchMessage << QStringLiteral("تکرار رمز جدید یکسان نیست.");
        QTest::newRow("ChangePasswordPage::doneMessage")
            << ChangePasswordPage::doneMessage << QStringLiteral("رمز عبور با موفقیت تغییر کرد.");
        // The three LoginScreen texts carry no closing full stop, unlike the password texts around
        // them. The comparison is exact, so adding one on either side alone fails the row.
        QTest::newRow("LoginScreen::emptyFieldsMessage")
            << LoginScreen::emptyFieldsMessage << QStringLiteral("نام کاربری و رمز عبور را وارد کنید");
        QTest::newRow("LoginScreen::invalidAnswerMessage")
            << LoginScreen::invalidAnswerMessage << QStringLiteral("پاسخ ورود معتبر نیست");
        QTest::newRow("LoginScreen::studentsOnlyMessage")
            << LoginScreen::studentsOnlyMessage << QStringLiteral("این نسخه فقط برای ورود هنرجویان است");
        QTest::newRow("PasswordRecoveryPage::invalidAccountMessage")
            << PasswordRecoveryPage::invalidAccountMessage
            << QStringLiteral("نام کاربری و شماره موبایل ثبت\u200cشده را درست وارد کنید.");
        QTest::newRow("PasswordRecoveryPage::timeoutMessage")
            << PasswordRecoveryPage::timeoutMessage
            << QStringLiteral("پاسخ سرور طول کشید. دوباره تلاش کنید.");
        QTest::newRow("PasswordRecoveryPage::connectionMessage")
            << PasswordRecoveryPage::connectionMessage
            << QStringLiteral("مشکل در ارتباط با سرور. اتصال اینترنت را بررسی کنید.");
        QTest::newRow("PasswordRecoveryPage::requestFailedMessage")
            << PasswordRecoveryPage::requestFailedMessage
            << QStringLiteral("درخواست انجام نشد. دوباره تلاش کنید.");
        QTest::newRow("PasswordRecoveryPage::noChallengeMessage")
            << PasswordRecoveryPage::noChallengeMessage
            << QStringLiteral("شناسه درخواست از سرور دریافت نشد.");
        QTest::newRow("PasswordRecoveryPage::codeSentMessage")
            << PasswordRecoveryPage::codeSentMessage << QStringLiteral("کد بازیابی ارسال شد.");
        QTest::newRow("PasswordRecoveryPage::codeExpiredMessage")
            << PasswordRecoveryPage::codeExpiredMessage
            << QStringLiteral("کد منقضی شده است؛ دوباره کد بگیرید.");
        QTest::newRow("PasswordRecoveryPage::codeFormatMessage")
            << PasswordRecoveryPage::codeFormatMessage << QStringLiteral("کد ۶ رقمی را وارد کنید.");
        // Same wording as ChangePasswordPage::lengthMessage, but held by a separate constant, so
        // each has its own row. Rewording only one of them fails only that one's row; the test
        // does not require the two to agree.
        QTest::newRow("PasswordRecoveryPage::passwordLengthMessage")
            << PasswordRecoveryPage::passwordLengthMessage
            << QStringLiteral("رمز جدید باید بین ۶ تا ۲۵۶ کاراکتر باشد.");
        QTest::newRow("PasswordRecoveryPage::repeatMismatchMessage")
            << PasswordRecoveryPage::repeatMismatchMessage << QStringLiteral("تکرار رمز جدید یکسان نیست.");
        QTest::newRow("PasswordRecoveryPage::resetDoneMessage")
            << PasswordRecoveryPage::resetDoneMessage
            << QStringLiteral("رمز عبور تغییر کرد؛ با رمز جدید وارد شوید.");
        QTest::newRow("ChatApi::sessionMessage")
            << ChatApi::sessionMessage << QStringLiteral("نشست شما پایان یافته است. دوباره وارد شوید.");
        QTest::newRow("ChatApi::networkMessage")
            << ChatApi::networkMessage << QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
        QTest::newRow("ChatApi::requestMessage")
            << ChatApi::requestMessage << QStringLiteral("انجام درخواست ممکن نشد.");
        QTest::newRow("ChatApi::tooLargeMessage")
            << ChatApi::tooLargeMessage << QStringLiteral("حداکثر حجم فایل ۲۰ مگابایت است.");
        QTest::newRow("ChatApi::forbiddenMessage")
            << ChatApi::forbiddenMessage << QStringLiteral("به این گفتگو دسترسی ندارید.");
        QTest::newRow("ChatApi::fetchMessage")
            << ChatApi::fetchMessage << QStringLiteral("دریافت اطلاعات ممکن نشد.");
        QTest::newRow("ChatApi::badPathMessage")
            << ChatApi::badPathMessage << QStringLiteral("آدرس فایل معتبر نیست.");
        QTest::newRow("ConversationComposer::emptyFileMessage")
            << ConversationComposer::emptyFileMessage << QStringLiteral("فایل خالی یا غیرقابل خواندن است.");
        QTest::newRow("ConversationRecorder::permissionMessage")
            << ConversationRecorder::permissionMessage
            << QStringLiteral("برای ضبط ویس، اجازه استفاده از میکروفن را بدهید.");
        QTest::newRow("ConversationRecorder::startFailedMessage")
            << ConversationRecorder::startFailedMessage
            << QStringLiteral("ضبط شروع نشد. اتصال و دسترسی میکروفن را بررسی کنید.");
        // The hamza over the final heh in پوشهٔ matters too. QString equality compares code units
        // without Unicode normalisation, so a precomposed letter and a letter followed by a
        // combining mark differ even when they look identical on screen.
        QTest::newRow("HeldFile::savedMessage")
            << HeldFile::savedMessage << QStringLiteral("فایل در پوشهٔ انتخاب\u200cشده ذخیره شد.");
        QTest::newRow("GrowingCopy::writeFailedMessage")
            << GrowingCopy::writeFailedMessage
            << QStringLiteral("فایل روی دیسک نوشته نشد؛ فضای خالی دیسک را بررسی کنید و دوباره تلاش کنید.");
        QTest::newRow("MediaPlatformNative::noApplicationMessage")
            << MediaPlatformNative::noApplicationMessage
            << QStringLiteral("برنامه\u200cای برای بازکردن این نوع فایل پیدا نشد.");
        QTest::newRow("MediaPlatformNative::microphoneSettingsMessage")
            << MediaPlatformNative::microphoneSettingsMessage
            << QStringLiteral("تنظیمات میکروفن را از تنظیمات دستگاه باز کنید.");
        QTest::newRow("MediaPlatformNative::noFolderMessage")
            << MediaPlatformNative::noFolderMessage << QStringLiteral("پوشهٔ فایل\u200cهای موقت ساخته نشد.");
        QTest::newRow("MediaPlatformNative::saveFailedMessage")
            << MediaPlatformNative::saveFailedMessage << QStringLiteral("ذخیرهٔ فایل در این پوشه ممکن نشد.");
        QTest::newRow("AppUpdateGate::checkFailedMessage")
            << AppUpdateGate::checkFailedMessage
            << QStringLiteral("بررسی نسخه ممکن نشد. اتصال اینترنت را بررسی و دوباره تلاش کنید.");
        QTest::newRow("AppUpdateGate::noAddressMessage")
            << AppUpdateGate::noAddressMessage
            << QStringLiteral("نشانی دریافت نسخه در دسترس نیست؛ با پشتیبانی تماس بگیرید.");
        QTest::newRow("AppUpdateGate::openFailedMessage")
            << AppUpdateGate::openFailedMessage
            << QStringLiteral("باز کردن صفحهٔ دانلود ممکن نشد. دوباره تلاش کنید.");
        QTest::newRow("DistributionActions::supportSubject")
            << DistributionActions::supportSubject << QStringLiteral("پشتیبانی زفامو");
        QTest::newRow("DistributionActions::noMailNotice")
            << DistributionActions::noMailNotice
            << QStringLiteral("برنامهٔ ایمیل در دسترس نیست؛ نشانی پشتیبانی کپی شد.");
        QTest::newRow("DistributionActions::noShareNotice")
            << DistributionActions::noShareNotice
            << QStringLiteral(
                   "اشتراک\u200cگذاری در دسترس نیست؛ متن معرفی و لینک برنامه کپی شد. آن را در پیامک یا پیام\u200cرسان جایگذاری کنید.");
        QTest::newRow("DistributionShareNative::unavailableMessage")
            << DistributionShareNative::unavailableMessage
            << QStringLiteral("اشتراک\u200cگذاری در دسترس نیست");
        QTest::newRow("ShowToastError::unexpectedMessage")
            << ShowToastError::unexpectedMessage << QStringLiteral("کار انجام نشد؛ دوباره تلاش کنید.");
        // Short labels go through the same checks as full sentences. None of the rules asks for
        // closing punctuation, so a single word like this passes.
        QTest::newRow("ClassCard::missingName") << ClassCard::missingName << QStringLiteral("کلاس");
        QTest::newRow("ClassCard::missingTeacher")
            << ClassCard::missingTeacher << QStringLiteral("استاد ثبت نشده");
        QTest::newRow("CoursePreview::missingTitle") << CoursePreview::missingTitle << QStringLiteral("دوره");
        QTest::newRow("DateHelper::missingDate") << DateHelper::missingDate << QStringLiteral("ثبت نشده");
        QTest::newRow("LearningFileTile::pathMessage")
            << LearningFileTile::pathMessage
            << QStringLiteral("آدرس فایل معتبر نیست؛ نسخه جدید سرور باید نصب شود.");
        QTest::newRow("LearningFileTile::downloadFailedMessage")
            << LearningFileTile::downloadFailedMessage << QStringLiteral("دریافت فایل ممکن نشد.");
        QTest::newRow("LearningFileTile::transferFailedMessage")
            << LearningFileTile::transferFailedMessage
            << QStringLiteral("دریافت فایل کامل نشد؛ دوباره تلاش کنید.");
        // The text ends in the single ellipsis character. Three separate full stops would look
        // much the same but fail the comparison.
        QTest::newRow("StudentCoursesPage::busyText")
            << StudentCoursesPage::busyText << QStringLiteral("در حال ثبت…");
        QTest::newRow("StudentCoursesPage::removeActionText")
            << StudentCoursesPage::removeActionText << QStringLiteral("حذف از دوره\u200cهای من");
        QTest::newRow("StudentCoursesPage::selectActionText")
            << StudentCoursesPage::selectActionText << QStringLiteral("انتخاب دوره");
        // This text has no closing full stop, while LearningApi::sessionEndedMessage has the same
        // words with one. The two rows keep that difference, so copying one text over the other
        // fails.
        QTest::newRow("ApiClient::sessionEndedMessage")
            << ApiClient::sessionEndedMessage << QStringLiteral("نشست شما پایان یافته است");
        QTest::newRow("ApiClient::connectionMessage")
            << ApiClient::connectionMessage << QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
        QTest::newRow("ApiClient::malformedMessage")
            << ApiClient::malformedMessage << QStringLiteral("قالب پاسخ سرور معتبر نیست");
        QTest::newRow("LearningApi::sessionEndedMessage")
            << LearningApi::sessionEndedMessage << QStringLiteral("نشست شما پایان یافته است.");
        QTest::newRow("LearningApi::connectionMessage")
            << LearningApi::connectionMessage << QStringLiteral("ارتباط با سرور کامل نشد؛ دوباره تلاش کنید.");
        QTest::newRow("SecureStore::unavailableMessage")
            << SecureStore::unavailableMessage << QStringLiteral("حافظهٔ امن سیستم در دسترس نیست.");
        QTest::newRow("Session::signOutIncompleteMessage")
            << Session::signOutIncompleteMessage
            << QStringLiteral(
                   "خروج از حساب کامل نشد: حافظهٔ امن سیستم رمز ورود را پاک نکرد. حساب روی این رایانه دیگر باز نمی\u200cشود و پاک\u200cکردن در اجرای بعدی دوباره انجام می\u200cشود.");
    }
    // Runs once for each row. A failed check returns from the function, which skips the later
    // checks for that row only; the remaining rows still run.
    void everyTextAsWritten()
    {
        // QFETCH declares a local variable and finds the column by that variable's name, so both
        // name and type must match the addColumn calls. A mismatch shows up only at run time.
        QFETCH(QString, constant);
        QFETCH(QString, written);
        // The rules below are reached only when both strings are equal, so they judge the expected
        // copy as well. A slip made identically in the constant and in its row, such as an Arabic
        // yeh typed in both, passes here and is caught next.
        QCOMPARE(constant, written);
        // Persian letters and spacing: no Arabic yeh or kaf, no doubled or outer spaces, no space
        // before a full stop.
        QVERIFY2(!constant.contains(QRegularExpression(QStringLiteral("[\u064a\u0643]"))),
                 qPrintable(constant));
        // Looks for two adjacent ordinary spaces, so "a  b" fails and "a b" passes. The message
        // argument prints the offending text, since QVERIFY2 by itself reports only the condition.
        QVERIFY2(!constant.contains(QStringLiteral("  ")), qPrintable(constant));
        // trimmed() strips whitespace at both ends, including tabs and line breaks, so " a"
        // becomes "a" and no longer equals the constant. Inner spacing is left to the check above.
        QCOMPARE(constant.trimmed(), constant);
        // The argument is a plain string rather than a regular expression, so the dot matches only
        // a real full stop. A space before other marks, such as the Persian semicolon, is not
        // covered.
        QVERIFY2(!constant.contains(QStringLiteral(" .")), qPrintable(constant));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display, and a row that
// required a real widget would not work here. Because the Q_OBJECT class is defined in this source
// file, its generated moc code has to be included after it, under a name that follows the source
// file's name.
QTEST_GUILESS_MAIN(MessagesTest)
#include "tst_messages.moc"
