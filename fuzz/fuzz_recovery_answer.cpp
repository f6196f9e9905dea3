// Password recovery's reading of an answer, with its Retry-After header.
#include "FuzzInput.h"
#include "account/PasswordRecoveryPage.h"

// Feeds one fuzzed response to PasswordRecoveryPage::answerOf and holds its three parts, the
// object, the failure and the wait, against the status and the 32-bit range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const HttpResponse response = fuzz::response(data, size);
    const bool success = response.status >= 200 && response.status <= 299;
    const PasswordRecoveryPage::Answer answer = PasswordRecoveryPage::answerOf(response);
    fuzz::check(answer.object.is_object(), "the answer is always an object");
    fuzz::check(success == !answer.failure.has_value(), "a failure exactly when the status is not 2xx");
    if (answer.failure)
        fuzz::checkMessage(*answer.failure);
    if (answer.wait)
        fuzz::check(*answer.wait >= INT32_MIN && *answer.wait <= INT32_MAX, "a wait fits in a countdown");
    // The null JSON value leaves the header as the one source of a wait, so the header's own
    // parsing is tested even when the body names a wait.
    const auto header = PasswordRecoveryPage::retryAfter(Json(), response.retryAfter);
    if (header)
        fuzz::check(*header >= INT32_MIN && *header <= INT32_MAX, "a header's wait fits in a countdown");
    return 0;
}
