// Conversions of server dates to the Persian display form.
//   build/bin/bench_datehelper

#include "persian/DateHelper.h"

#include <benchmark/benchmark.h>

using zefamo::DateHelper;
using zefamo::Json;

// The Json is built outside the loop, so its construction isn't timed. 20:30 UTC is already
// midnight of 6 January at UTC+3:30, a value on the edge of a day.
static void isoDateTime(benchmark::State &state)
{
    const Json value = "2024-01-05T20:30:00Z";
    for (auto _ : state)
        benchmark::DoNotOptimize(DateHelper::toPersianDateFromIso(value));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(isoDateTime);

// No zone suffix and a fraction of a second, unlike the value above.
static void isoLocalDateTime(benchmark::State &state)
{
    const Json value = "2024-01-05T10:30:00.125";
    for (auto _ : state)
        benchmark::DoNotOptimize(DateHelper::toPersianDateFromIso(value));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(isoLocalDateTime);

// Input that is already a Jalali date, with nothing to convert between calendars.
static void jalaliText(benchmark::State &state)
{
    const Json value = "1402/05/07";
    for (auto _ : state)
        benchmark::DoNotOptimize(DateHelper::toPersianDateFromIso(value));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(jalaliText);

// The same date as in jalaliText; the difference between the two is the cost of Persian digits.
static void persianDigitJalaliText(benchmark::State &state)
{
    const Json value = "۱۴۰۲/۰۵/۰۷";
    for (auto _ : state)
        benchmark::DoNotOptimize(DateHelper::toPersianDateFromIso(value));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(persianDigitJalaliText);

BENCHMARK_MAIN();
