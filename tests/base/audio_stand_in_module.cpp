// A module in the audio module's place that the client must refuse: of another version, or with no
// entry point at all.

#include "base/AudioBackend.h"

#ifdef ZEFAMO_STAND_IN_HAS_ENTRY
namespace {
std::unique_ptr<zefamo::audio::Microphone> noMicrophone()
{
    return nullptr;
}
std::unique_ptr<zefamo::audio::Speaker> noSpeaker()
{
    return nullptr;
}
} // namespace

// Complete but for its version: only the version tells it apart.
extern "C" Q_DECL_EXPORT const zefamo::audio::Backend *zefamo_audio_backend()
{
    static const zefamo::audio::Backend backend{zefamo::audio::kBackendVersion + 1, &noMicrophone,
                                                &noSpeaker};
    return &backend;
}
#else
extern "C" Q_DECL_EXPORT int zefamo_audio_something_else()
{
    return 1;
}
#endif
