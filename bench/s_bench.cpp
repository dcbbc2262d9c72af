/*
 * Times three small building blocks: a CRC over 1 MiB, a matrix inverse and a random draw. Each
 * loop hands its result to DoNotOptimize, or the compiler could drop the work.
 */
#include <benchmark/benchmark.h>

#include <iostream>
#include <vector>

#include "s/crc32.h"
#include "s/matrix4x4.h"
#include "s/random.h"

static void BM_Crc32_1MiB(benchmark::State& state) {
  std::uint32_t table[256];
  std::cout.setstate(std::ios::failbit);  // keep the table's log line out of the report
  crc32Table(table);
  // The fail state would otherwise persist and swallow the report as well.
  std::cout.clear();
  std::vector<unsigned char> data(1 << 20, 0xA5);
  for (auto _ : state) benchmark::DoNotOptimize(crc32(data.size(), data.data(), table));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(data.size()));
}
BENCHMARK(BM_Crc32_1MiB);

static void BM_MatrixInverse(benchmark::State& state) {
  const Matrix4x4 m = Matrix4x4::translation(1, 2, 3) * Matrix4x4::rotationY(0.4f);
  for (auto _ : state) benchmark::DoNotOptimize(m.inverse());
}
BENCHMARK(BM_MatrixInverse);

static void BM_RandomDraw(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(game_random::draw());
}
BENCHMARK(BM_RandomDraw);

BENCHMARK_MAIN();
