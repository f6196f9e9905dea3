// The portal client's reading of an answer: any status, content type and body.
#include "FuzzInput.h"
#include "server/ApiClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const HttpResponse response = fuzz::response(data, size);
    const bool success = response.status >= 200 && response.status <= 299;
    try {
        const Json answer = ApiClient::answerOf(response);
        fuzz::check(success, "only a 2xx status gives an answer");
        fuzz::check(answer.is_object(), "an answer is always an object");
        try {
            const Json items = ApiClient::itemsOf(answer);
            fuzz::check(items.is_array(), "items are always a list");
        } catch (const PlainFailure &failure) {
            fuzz::checkMessage(failure.message);
        }
    } catch (const ApiException &failure) {
        // A 2xx answer fails only when it nests too deep to read, as a malformed answer.
        const bool tooDeep = jsonNestsDeeperThan(response.body, kJsonDepthLimit);
        fuzz::check(!success || tooDeep, "a 2xx status fails only when too deep to read");
        fuzz::check(!(success && tooDeep) || failure.message == ApiClient::malformedMessage,
                    "a success too deep to read is a malformed answer");
        fuzz::check(failure.statusCode == response.status, "a failure keeps its status");
        fuzz::checkMessage(failure.message);
        const Json body = parseJson(QString::fromUtf8(response.body).trimmed().toUtf8());
        if (!body.is_object() && response.status != 401)
            fuzz::check(failure.message.size() <= 800 || response.status < 400,
                        "a text body is cut to 800 characters");
    }
    // The error text alone, as the log line reads it: a text body is trimmed and cut to 800.
    const QString message = ApiClient::serverMessage(response);
    const QString text = QString::fromUtf8(response.body).trimmed();
    if (!parseJson(text.toUtf8()).is_object()) {
        fuzz::check(message.size() <= 800 && text.startsWith(message),
                    "a text body is trimmed and cut to 800");
    }
    return 0;
}
