#!/usr/bin/env bash
# Decodes the sky faces with the game's decoder and with libjpeg-turbo, once with libjpeg-turbo's SIMD and once
# without (JSIMD_FORCENONE=1), and prints the median CPU times and the two ratios (ours / libjpeg-turbo).
# Usage: bench/res/run_jpeg_bench.sh BUILD_DIR [REPETITIONS]
set -euo pipefail
bin="$1/bench/res/bench_res"; reps="${2:-7}"
run() {
  env "$@" "$bin" --benchmark_filter='SkyFaces' --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null
}
simd=$(run JSIMD_FORCENONE=0)
plain=$(run JSIMD_FORCENONE=1)
python3 - "$simd" "$plain" <<'PY'
import json, sys
def medians(text):
    out = {}
    for b in json.loads(text)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            out[b["run_name"]] = b["cpu_time"]  # CPU time: the machine is shared, wall time is noisy
    return out
simd, plain = medians(sys.argv[1]), medians(sys.argv[2])
for label, m in (("libjpeg-turbo with SIMD", simd), ("libjpeg-turbo without SIMD", plain)):
    ours, ref = m["BM_SkyFaces_Ours"], m["BM_SkyFaces_Libjpeg"]
    print(f"{label}: ours {ours:.2f} ms, libjpeg-turbo {ref:.2f} ms for the six faces; ratio ours/libjpeg {ours/ref:.2f}")
PY
