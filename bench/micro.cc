// Each stage on its own, so that a regression shows where it lives.
#include <benchmark/benchmark.h>

#include "cli/cli.h"
#include "cmd/convert.h"
#include "generate.h"
#include "jsonwrite/jsonwrite.h"
#include "memory/memory.h"
#include "protojson/protojson.h"

namespace {

constexpr std::size_t kAssertions = 10000;

const std::string& Document() {
  static const std::string doc = bench::GenerateChecks(kAssertions);
  return doc;
}

cmd::ConvertCmd Defaults() {
  cmd::ConvertCmd convert;
  cli::ApplyDefaults(convert.Flags());
  return convert;
}

cmd::Owned<cmd::CheckAssertions> Decoded() {
  cmd::Owned<cmd::CheckAssertions> checks(std::make_unique<google::protobuf::Arena>(memory::HugePageArenaOptions()));
  if (!protojson::Decode(Document(), *checks)) {
    std::abort();
  }
  return checks;
}

void BM_Decode(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(Decoded());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAssertions));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_Transform(benchmark::State& state) {
  const cmd::ConvertCmd convert = Defaults();
  procctx::Context ctx;
  for (auto _ : state) {
    state.PauseTiming();
    auto checks = Decoded();
    state.ResumeTiming();
    benchmark::DoNotOptimize(convert.transform(ctx, std::move(checks)));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAssertions));
}
BENCHMARK(BM_Transform)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
  const cmd::ConvertCmd convert = Defaults();
  procctx::Context ctx;
  auto decisions = convert.transform(ctx, Decoded()).value();
  std::size_t bytes = 0;
  memory::Buffer out;
  for (auto _ : state) {
    out.Clear();
    jsonwrite::Writer writer(out, " ");
    if (!protojson::Encode(*decisions, writer)) {
      std::abort();
    }
    bytes = out.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAssertions));
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
