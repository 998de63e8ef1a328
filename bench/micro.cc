// Each stage on its own, so that a regression shows where it lives.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "cli/cli.h"
#include "cli/cli_testing.h"
#include "cmd/convert.h"
#include "cmd/convert_testing.h"
#include "generate.h"
#include "memory/memory.h"
#include "protojson/protojson.h"
#include "protojson/rows.h"

namespace {

constexpr std::size_t kAssertions = 10000;

// Built on the first call and shared afterwards, so the benchmarks that start from text use
// identical input.
const std::string& Document() {
  static const std::string doc = bench::GenerateChecks(kAssertions);
  return doc;
}

cmd::ConvertCmd Defaults() {
  return cli::testing::Defaults(cmd::ConvertCmd::Flags());
}

// Decodes the shared document afresh on each call, giving the caller rows it may consume. A
// failure aborts, so that no timing is reported for work that did not happen.
cmd::Checks Decoded() {
  auto rows = cmd::testing::ChecksFromText(Document());
  if (!rows) {
    std::abort();
  }
  return std::move(*rows);
}

// Runs decoding and the transform together, as untimed input for the render benchmarks.
cmd::DecisionRows Transformed() {
  procctx::Context ctx;
  auto decisions = Defaults().transform(ctx, Decoded());
  if (!decisions) {
    std::abort();
  }
  return std::move(*decisions);
}

void BM_DecodeRows(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(Decoded());
  }
  // Totals over all iterations, from which the library derives rates: 5 iterations count as 50000
  // items.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAssertions));
}
BENCHMARK(BM_DecodeRows)->Unit(benchmark::kMillisecond);

// The same walk into a message tree (the decoder's other sink).
void BM_DecodeMessage(benchmark::State& state) {
  for (auto _ : state) {
    // A new message each time, so every iteration decodes into an empty tree.
    cmd::CheckAssertions message;
    if (!protojson::Decode(Document(), message)) {
      std::abort();
    }
    benchmark::DoNotOptimize(message);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAssertions));
}
BENCHMARK(BM_DecodeMessage)->Unit(benchmark::kMillisecond);

// The plan: two sample decisions rendered and cut, once per run.
void BM_Transform(benchmark::State& state) {
  const cmd::ConvertCmd convert = Defaults();
  procctx::Context ctx;
  for (auto _ : state) {
    // The transform is handed its rows by move, so each iteration needs a new set; pausing keeps
    // the decoding out of the measured time.
    state.PauseTiming();
    cmd::Checks checks = Decoded();
    state.ResumeTiming();
    benchmark::DoNotOptimize(convert.transform(ctx, std::move(checks)));
  }
}
BENCHMARK(BM_Transform)->Unit(benchmark::kMicrosecond);

void BM_Render(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Decisions and buffer are made anew while the clock is stopped. The buffer starts empty, so
    // any growth during rendering is timed.
    cmd::DecisionRows decisions = Transformed();
    memory::Buffer out;
    state.ResumeTiming();
    if (!cmd::testing::RenderRows(decisions, out)) {
      std::abort();
    }
    // Every iteration renders the same decisions, so the last size stands for all of them when
    // multiplied below.
    bytes = out.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAssertions));
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);

// The reference: the whole message tree through the encoder.
void BM_RenderMessage(benchmark::State& state) {
  // The tree is built once before the loop and only read in it, so neither the transform nor the
  // tree building is timed.
  const cmd::DecisionAssertions document = cmd::testing::MessageTree(Transformed());
  std::size_t bytes = 0;
  for (auto _ : state) {
    memory::Buffer out;
    if (!cmd::testing::RenderTree(document, out)) {
      std::abort();
    }
    bytes = out.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAssertions));
}
BENCHMARK(BM_RenderMessage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
