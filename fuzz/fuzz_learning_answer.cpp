// The learning client's reading of an answer: any status, content type and body.
#include "FuzzInput.h"
#include "server/ContentType.h"
#include "server/LearningApi.h"

// Turns the fuzzer's bytes into one response, gives it to LearningApi::answerOf and checks
// whichever of three ends follows: a JSON object, a LearningFailure or a PlainFailure. An
// exception of another type is not caught here, so it ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const HttpResponse response = fuzz::response(data, size);
    try {
        const Json answer = LearningApi::answerOf(response);
        fuzz::check(answer.is_object(), "an answer is always an object");
        fuzz::check(response.status > 0 && response.status < 400, "only a status below 400 gives an answer");
        fuzz::check(declaresJson(response.contentType), "only a body declared as JSON is read");
    } catch (const LearningFailure &failure) {
        fuzz::checkMessage(failure.message);
        if (response.status == 401)
            fuzz::check(failure.message == LearningApi::sessionEndedMessage, "401 ends the session");
    } catch (const PlainFailure &failure) {
        // With a status such as 404 or 0 this end is wrong: those must come out as a
        // LearningFailure.
        fuzz::checkMessage(failure.message);
        fuzz::check(response.status > 0 && response.status < 400,
                    "a bad shape is reported only for a success");
    }
    return 0;
}
