#pragma once

#include <QString>

namespace zefamo {

// What a received file's name and content say about it: a name cleaned for the file system and for
// display, and whether the system's launcher could run code from it.
class FileSafety
{
public:
    // The longest cleaned name, extension included.
    static constexpr int kMaxNameLength = 120;
    // And the most bytes it may take in UTF-8, so that a copy's name (its time before it) stays
    // within the 255 bytes most file systems allow.
    static constexpr int kMaxNameBytes = 200;

    // A name for the file system: control characters and bidi marks, overrides and isolates removed,
    // leading spaces and trailing dots and spaces trimmed, a Windows device name (CON, NUL, COM1,
    // …) renamed, and the length capped at kMaxNameLength keeping the extension. Never empty
    // ("file"). Slashes and the characters Windows refuses are the caller's to replace first.
    static QString cleanName(const QString &name);

    // The extension after the last dot, in lower case ("" when there is none).
    static QString extension(const QString &fileName);

    // Whether a file of this name is of a type the system could run: a program, script, installer,
    // shortcut, registry or control-panel file, Java archive, desktop entry, AppImage, disk image
    // and the like. Such a file is never handed to the launcher.
    static bool runsCode(const QString &fileName);

    // The same for a file on disk: its name, and also its content (a program or script whatever it
    // is called) and its executable mark.
    static bool fileRunsCode(const QString &path);

    // Text from the server shown inside other text: isolated for bidi (first strong isolate … pop
    // directional isolate), so a name written left to right keeps its order and its extension stays
    // at its end in a right-to-left line.
    static QString isolated(const QString &text);
};

} // namespace zefamo
