// A refused file download: a learning file's message, and a chat attachment's.
#include "FuzzInput.h"
#include "chat/ChatApi.h"
#include "portal/LearningFileTile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const HttpResponse response = fuzz::response(data, size);
    fuzz::checkMessage(LearningFileTile::refusalMessage(response.body));
    try {
        const Json answer = ChatApi::answerOf(response, true);
        fuzz::check(answer.is_null(), "an attachment's bytes are never read as JSON");
    } catch (const ChatFailure &failure) {
        fuzz::checkMessage(failure.message);
    }
    return 0;
}
