#pragma once

#include "base/MediaPlatformNative.h"

#include <QList>
#include <QUrl>

// The system launcher as a test sees it: records what it was asked to open and answers `answer`.
// It stands in for the system's while it lives.
class RecordingLauncher : public zefamo::Launcher
{
public:
    RecordingLauncher() { zefamo::Launcher::setCurrent(this); }
    ~RecordingLauncher() override { zefamo::Launcher::setCurrent(nullptr); }
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return answer;
    }
    QList<QUrl> opened;
    bool answer = true;
};
