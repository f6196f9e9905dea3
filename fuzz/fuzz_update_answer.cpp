// The update gate's reading of a check's answer and of the numbers and address in it.
#include "FuzzInput.h"
#include "distribution/AppUpdateGate.h"

// Runs one fuzzed response through the update gate in two ways: as a whole answer for a fixed
// platform and channel, and as bare JSON through the helpers that read build numbers and the
// download address. The second way ignores the status, so the helpers also meet bodies of failed
// answers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const HttpResponse response = fuzz::response(data, size);
    const QString platform = QStringLiteral("windows");
    const QString channel = QStringLiteral("website");
    const Json parsed = parseJson(response.body);
    if (const auto answer = AppUpdateGate::answerOf(response, platform, channel)) {
        fuzz::check(response.status == 200, "only a 200 answer is used");
        fuzz::check(AppUpdateGate::matchesFor(*answer, platform, channel),
                    "a used answer is for this program");
        fuzz::check(!AppUpdateGate::matchesFor(*answer, platform, QStringLiteral("bazaar")),
                    "an answer is for one channel only");
    }
    // The builds reach up to 2147483647; for that one, a latest build counts as newer only if it
    // is wider than 32 bits, such as 2147483648.
    for (const qint64 build : {qint64(0), qint64(1), qint64(42), qint64(INT32_MAX)}) {
        const bool has = AppUpdateGate::hasUpdateFor(parsed, build);
        const bool required = AppUpdateGate::requiredFor(parsed, build);
        fuzz::check(!required || has, "a forced update is an update");
        if (has)
            fuzz::check(AppUpdateGate::integer(jsonMember(parsed, "latestBuildNumber")) > build,
                        "an update is newer than the running build");
    }
    if (const auto url = AppUpdateGate::downloadAddress(parsed)) {
        fuzz::check(url->scheme() == u"https", "a download address is https");
        fuzz::check(!url->host().isEmpty(), "a download address names a host");
        fuzz::check(url->isValid(), "a download address is valid");
    }
    // The number read is dropped: the loop only shows that a member of whatever type can be read
    // without a crash.
    if (parsed.is_object()) {
        for (const auto &[key, value] : parsed.items())
            (void)AppUpdateGate::integer(value);
    }
    return 0;
}
