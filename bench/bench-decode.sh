#!/usr/bin/env bash
# Decoding to raw 32-bit float: `varnhost decode` against sox, FFmpeg and libsndfile's sndfile-convert doing the
# same decode, and against cp of the same file, timed in one run, for a 1 GiB 24-bit stereo file and a 1 GiB
# 32-bit integer stereo file. The inputs are made once (sox synth) and kept in the build folder; every tool
# writes the same output path, which is removed (and the disk synced) before each run. Goal: faster than every peer, within 1.5 × cp.
set -euo pipefail
build=${1:-build}
runs=${BENCH_RUNS:-5}
varnhost="$build/bin/varnhost"
data="$build/bench-data"
out="$data/out.raw"  # sndfile-convert writes headerless output only to a .raw name

for tool in sox ffmpeg sndfile-convert hyperfine python3 cmp; do
  command -v "$tool" >/dev/null || { echo "bench-decode: $tool is missing: run make deps" >&2; exit 1; }
done
[ -x "$varnhost" ] || { echo "bench-decode: $varnhost is missing: build first" >&2; exit 1; }
mkdir -p "$data"

# name bits: a stereo file of 2^30 bytes of samples (whole frames), at 48 kHz.
make_input() {
  local file="$data/$1.wav" bits=$2
  local frames=$(((1 << 30) / (2 * bits / 8)))
  if [ ! -s "$file" ]; then
    echo "bench-decode: making $file ($frames frames)"
    sox -n -r 48000 -c 2 -b "$bits" -e signed-integer "$file.part.wav" synth "${frames}s" sine 997 sine 1499 vol 0.9
    mv "$file.part.wav" "$file"
  fi
}

# name: times every tool on one input, then prints each mean and its ratios.
bench() {
  local input="$data/$1.wav" json="$data/$1.json"
  # sync: every run starts without the write-back of the one before it.
  hyperfine --style basic --warmup 1 --runs "$runs" --prepare "rm -f '$out'; sync" --export-json "$json" \
    -n varnhost "'$varnhost' decode '$input' '$out'" \
    -n sox "sox '$input' -t f32 '$out'" \
    -n ffmpeg "ffmpeg -nostdin -v error -y -i '$input' -f f32le '$out'" \
    -n sndfile-convert "sndfile-convert -float32 '$input' '$out'" \
    -n cp "cp '$input' '$out'" >/dev/null
  python3 - "$json" "$1" <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = results["varnhost"]["median"]
print(f"{sys.argv[2]}: decode to raw float, median of {len(results['varnhost']['times'])} runs (fastest, slowest)")
for name, r in results.items():
    line = f"  {name:16} {r['median']:7.3f} s ({r['min']:.3f}, {r['max']:.3f})"
    if name == "cp":
        line += f"   varnhost / cp = {ours / r['median']:.2f}"
    elif name != "varnhost":
        line += f"   {name} / varnhost = {r['median'] / ours:.2f}"
    print(line)
EOF
}

# The decoded floats agree with FFmpeg's (the peer tests hold them bit for bit; this guards the bench itself).
check() {
  local input="$data/$1.wav"
  "$varnhost" decode "$input" "$out"
  ffmpeg -nostdin -v error -y -i "$input" -f f32le "$data/check.raw"
  cmp -s "$out" "$data/check.raw" || { echo "bench-decode: $1: varnhost and ffmpeg decode differently" >&2; exit 1; }
  rm -f "$data/check.raw"
}

make_input s24-stereo-1GiB 24
make_input s32-stereo-1GiB 32
for name in s24-stereo-1GiB s32-stereo-1GiB; do
  check "$name"
  bench "$name"
done
rm -f "$out"
