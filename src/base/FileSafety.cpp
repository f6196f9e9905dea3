#include "FileSafety.h"

#include "MediaPlatformNative.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <algorithm>
#include <string_view>

namespace zefamo {

namespace {

// Types the system could run or install, whichever platform the copy is opened on: the kinds Windows
// itself treats as high-risk (programs, scripts, installers, shortcuts, registry, control-panel and
// help files, disk images that mount and hide what they hold), Java archives, and the desktop
// entries, scripts, packages and AppImages of Linux desktops. A Windows program is as dangerous on
// Linux, where a compatibility layer may be registered for it.
const QSet<QString> &codeExtensions()
{
    // clang-format off
    static const QSet<QString> table{
        // Windows programs, libraries and installers
        "exe", "com", "scr", "pif", "cpl", "msi", "msp", "mst", "msc", "msix", "msixbundle", "appx", "appxbundle",
        "appinstaller", "application", "appref-ms", "gadget", "dll", "ocx", "sys", "drv", "efi", "xbap",
        // Windows scripts and script hosts
        "bat", "cmd", "vb", "vbs", "vbe", "js", "jse", "ws", "wsf", "wsc", "wsh", "hta", "sct", "ps1", "ps1xml",
        "ps2", "ps2xml", "psc1", "psc2", "psd1", "psm1", "msh", "msh1", "msh2", "mshxml", "msh1xml", "msh2xml",
        "scf", "shb", "shs", "inf", "ins", "isp", "reg", "job",
        // shortcuts and settings that point at programs
        "lnk", "url", "website", "settingcontent-ms", "library-ms", "search-ms", "searchconnector-ms", "theme",
        "themepack", "xnk", "mcf", "grp", "cnt", "hlp", "hpj", "chm", "crt", "cer", "der",
        // Office and Access files that carry code of their own
        "ade", "adp", "mad", "maf", "mag", "mam", "maq", "mar", "mas", "mat", "mau", "mav", "maw", "mda", "mdb",
        "mde", "mdt", "mdw", "mdz", "accda", "accde", "accdr", "ops", "prf", "prg", "pst", "vsmacros", "vsw",
        "xll", "wiz", "plg", "osd", "pcd", "fxp", "csh", "ksh", "its",
        // disk images that mount and pass on what they hold unmarked
        "iso", "img", "vhd", "vhdx",
        // more that Windows or its mail programs block: scripts, packages, troubleshooters, remote
        // desktop files that hand the computer's drives to a server
        "asp", "bas", "tmp", "vbp", "msu", "diagcab", "diagcfg", "diagpkg", "appcontent-ms", "cdxml", "htc",
        "printerexport", "webpnp", "psdm1", "rdp", "pyz", "pyzw", "pyo",
        // Java
        "jar", "jnlp",
        // Linux desktops: desktop entries, scripts, packages, programs
        // (a program named .bin or .out is found by its content: those names alone also mean plain data)
        "desktop", "sh", "bash", "zsh", "fish", "run", "appimage", "flatpak", "flatpakref",
        "flatpakrepo", "snap", "deb", "rpm", "py", "pyc", "pyw", "pl", "rb", "command", "app",
    };
    // clang-format on
    return table;
}

// Content types a launcher runs, installs or executes, found from the file's own bytes.
bool isCodeType(const QMimeType &type)
{
    // clang-format off
    static const char *const kinds[] = {
        "application/x-executable",         "application/x-sharedlib",       "application/x-pie-executable",
        "application/x-shellscript",        "application/x-desktop",         "application/x-ms-dos-executable",
        "application/x-msdownload",         "application/x-msi",             "application/x-ms-shortcut",
        "application/x-java-archive",       "application/x-java-jnlp-file",  "application/x-perl",
        "application/x-python",             "text/x-python",                 "text/x-python3",
        "application/x-ruby",               "application/x-php",             "application/vnd.appimage",
        "application/x-iso9660-appimage",   "application/vnd.debian.binary-package",
        "application/x-rpm",                "application/x-ms-ne-executable", "application/x-dosexec",
        "application/x-mach-binary",        "application/x-csh",
    };
    // clang-format on
    for (const char *kind : kinds) {
        if (type.inherits(QLatin1String(kind)))
            return true;
    }
    return false;
}

bool isRemovedMark(char32_t c)
{
    // Control characters, and the marks that change the order in which text is shown: a name such
    // as "report<RLO>fdp.exe" reads "reportexe.pdf". U+200C and U+200D join Persian letters and stay.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || c == 0x2028 ||
           c == 0x2029;
}

bool isDeviceName(const QString &base)
{
    // Windows opens the device, whatever the extension: "nul.txt" is NUL.
    const QString upper = base.trimmed().toUpper();
    static const QSet<QString> names{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    if (names.contains(upper))
        return true;
    if (upper.size() == 4 &&
        (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT")))) {
        const QChar n = upper.at(3);
        return (n >= u'0' && n <= u'9') || n == u'¹' || n == u'²' || n == u'³';
    }
    return false;
}

// The first `count` UTF-16 units of `text`, never ending on half of a pair.
QString leftWhole(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (count < text.size() && text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

} // namespace

QString FileSafety::cleanName(const QString &name)
{
    QString clean;
    clean.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        if (!isRemovedMark(c))
            clean += QString::fromUcs4(&c, 1);
    }
    // Windows drops trailing dots and spaces itself, so "a.exe." would open as a program.
    while (!clean.isEmpty() && (clean.back() == u'.' || clean.back().isSpace()))
        clean.chop(1);
    while (!clean.isEmpty() && clean.front().isSpace())
        clean.remove(0, 1);
    if (clean.isEmpty())
        return QStringLiteral("file");

    const qsizetype dot = clean.lastIndexOf(u'.');
    // A dot at the start names a hidden file, not an extension.
    QString base = dot > 0 ? clean.left(dot) : clean;
    QString suffix = dot > 0 ? clean.mid(dot) : QString();
    // An "extension" too long to be one is part of the name.
    if (suffix.size() > 17) {
        base = clean;
        suffix.clear();
    }
    const auto guardDevice = [](QString &b) {
        const qsizetype firstDot = b.indexOf(u'.');
        if (isDeviceName(firstDot > 0 ? b.left(firstDot) : b))
            b.prepend(u'_');
    };
    guardDevice(base);
    // Characters for the screen, bytes for the file system (255 a name on most; the copy's name
    // adds its time before it): Persian letters take two bytes each.
    const auto fits = [&suffix](const QString &b) {
        return b.size() + suffix.size() <= kMaxNameLength && (b + suffix).toUtf8().size() <= kMaxNameBytes;
    };
    if (!fits(base)) {
        qsizetype keep = std::min<qsizetype>(base.size(), kMaxNameLength - suffix.size());
        base = leftWhole(base, keep);
        while (!base.isEmpty() && !fits(base))
            base = leftWhole(base, base.size() - 1);
        while (!base.isEmpty() && (base.back() == u'.' || base.back().isSpace()))
            base.chop(1);
        if (base.isEmpty())
            base = QStringLiteral("file");
        // Shortening can leave a device's name ("nul" and then spaces): its prefix is one
        // character on a name of at most seven, so it still fits.
        guardDevice(base);
    }
    return base + suffix;
}

QString FileSafety::extension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString ext = fileName.mid(dot + 1);
    return ext.contains(u'/') || ext.contains(u'\\') ? QString() : ext.toLower();
}

bool FileSafety::runsCode(const QString &fileName)
{
    // The name as the system will see it: marks removed, trailing dots and spaces trimmed.
    return codeExtensions().contains(extension(cleanName(fileName)));
}

bool FileSafety::fileRunsCode(const QString &path)
{
    const QFileInfo info(path);
    if (runsCode(info.fileName()))
        return true;
    if (info.isFile() && info.isExecutable())
        return true;
    // The content decides too: a program called "notes.pdf" is still a program to some launchers.
    const QMimeDatabase types;
    return isCodeType(types.mimeTypeForFile(info, QMimeDatabase::MatchContent));
}

QString FileSafety::isolated(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

QString MediaPlatformNative::name(const QString &fileName)
{
    // Character by character rather than by regular expression, which finds nothing at all in a
    // text holding half of a surrogate pair (the separators would stay).
    const qsizetype lastSeparator = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    QString last = fileName.mid(lastSeparator + 1);
    for (const char16_t refused : std::u16string_view(u"<>:\"|?*"))
        last.replace(QChar(refused), u'_');
    return FileSafety::cleanName(last);
}

} // namespace zefamo
