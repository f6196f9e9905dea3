// Merging pages of messages into a long conversation, as the conversation screen does on each
// refresh and each older page.
//   build/bin/bench_chatmerge

#include "chat/ChatMessages.h"

#include <benchmark/benchmark.h>

using zefamo::ChatMessages;
using zefamo::Json;

namespace {
Json page(qint64 from, qint64 to)
{
    Json items = Json::array();
    for (qint64 id = from; id <= to; ++id) {
        items.push_back(Json{{"messageId", id},
                             {"isMine", id % 3 == 0},
                             {"senderName", "سارا محمدی"},
                             {"text", "تمرین این هفته را کسی حل کرده؟ پیام شمارهٔ " + std::to_string(id)},
                             {"sentAt", "2026-12-01T10:00:00Z"},
                             {"attachment", nullptr}});
    }
    return items;
}
} // namespace

// 300 fetched (200 held already, one of them edited, and 100 new) into 10,000 held.
static void newestPageInto10000(benchmark::State &state)
{
    const Json held = page(1, 10'000);
    Json fetched = page(9'801, 10'100);
    fetched[5]["text"] = "ویرایش شد";
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<ChatMessages>();
        model->mergeNewest(held);
        state.ResumeTiming();
        model->mergeNewest(fetched);
        benchmark::DoNotOptimize(model->count());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(newestPageInto10000)->Unit(benchmark::kMillisecond);

// An older page of 200 in front of 10,000 held.
static void olderPageInto10000(benchmark::State &state)
{
    const Json held = page(201, 10'200);
    const Json older = page(1, 200);
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<ChatMessages>();
        model->mergeNewest(held);
        state.ResumeTiming();
        model->mergeOlder(older);
        benchmark::DoNotOptimize(model->count());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(olderPageInto10000)->Unit(benchmark::kMillisecond);

// The same refresh page again: nothing changes, as on most 8-second refreshes.
static void unchangedRefreshOf10000(benchmark::State &state)
{
    ChatMessages model;
    model.mergeNewest(page(1, 10'000));
    const Json fetched = page(9'701, 10'000);
    for (auto _ : state) {
        model.mergeNewest(fetched);
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(unchangedRefreshOf10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
