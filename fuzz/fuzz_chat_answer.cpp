// The chat client's reading of an answer (JSON or raw bytes) and of a message page.
#include "FuzzInput.h"
#include "chat/ChatApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const HttpResponse response = fuzz::response(data, size);
    const bool success = response.status >= 200 && response.status <= 299;
    // One input is read both as JSON and as raw bytes. An exception that neither catch takes
    // leaves the function and counts as a crash.
    for (const bool bytes : {false, true}) {
        try {
            const Json answer = ChatApi::answerOf(response, bytes);
            // Reached only when answerOf() did not throw, so a refused status must have thrown:
            // the leading bytes 0x01 0xF4 make status 500 and have to end in the ChatFailure
            // branch.
            fuzz::check(success, "only a 2xx status gives an answer");
            fuzz::check(!answer.is_discarded(), "an answer is never a broken value");
            if (bytes)
                fuzz::check(answer.is_null(), "raw bytes are never read as JSON");
            try {
                const Json items = ChatApi::itemsOf(answer);
                fuzz::check(items.is_array(), "a message page is always a list");
            } catch (const PlainFailure &failure) {
                fuzz::checkMessage(failure.message);
            }
        } catch (const ChatFailure &failure) {
            fuzz::checkMessage(failure.message);
            if (response.status == 401)
                fuzz::check(failure.message == ChatApi::sessionMessage, "401 ends the session");
        }
    }
    // Called directly for every status, 2xx included, so the message must hold up even where
    // answerOf() succeeds.
    fuzz::checkMessage(ChatApi::statusMessage(response.status, response.body, true));
    fuzz::checkMessage(ChatApi::statusMessage(response.status, response.body, false));
    return 0;
}
