#!/usr/bin/env bash
# Export speed: varnhost against sox, FFmpeg and sndfile-convert doing the same job, and against `cp` of the
# job's input (the bytes every one of them must at least read and write).
#   1. raw 32-bit float (stereo, 48 kHz) to a 24-bit integer WAV of 1 GiB
#   2. the same to a 32-bit integer WAV of 1 GiB
#   3. a 1 GiB 16-bit WAV to 32-bit float
# sndfile-convert cannot read raw samples: for jobs 1 and 2 it reads the same floats in a float WAV file.
# sox runs with -D, so that it does not dither where the others do not.
# Ratios are the peer's mean time over ours: above 1, varnhost is faster.
set -euo pipefail
build=$(realpath "${1:-build}")
host="$build/bin/varnhost"
runs=${BENCH_RUNS:-3}
for tool in sox ffmpeg sndfile-convert hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "bench-encode: $tool is missing: run make deps" >&2; exit 1; }
done
[ -x "$host" ] || { echo "bench-encode: $host is missing: run make build" >&2; exit 1; }

work="$build/bench-encode"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

gib=${BENCH_BYTES:-$((1 << 30))}  # BENCH_BYTES: a smaller size for a quick look
rate=48000
# Frames of stereo output that fill 1 GiB at 3 and 4 bytes per sample, and a 16-bit source of 1 GiB.
frames24=$((gib / 6))
frames32=$((gib / 8))
frames16=$((gib / 4))

# The inputs: a two-channel tone as 32-bit float (raw, and the same floats as a WAV file), and a 16-bit WAV.
"$host" tone in-f32.wav --rate $rate --channels 2 --sample-type f32 --seconds "$(python3 -c "print($frames24 / $rate)")" >/dev/null
"$host" decode in-f32.wav in.f32
"$host" tone in-s16.wav --rate $rate --channels 2 --sample-type s16 --seconds "$(python3 -c "print($frames16 / $rate)")" >/dev/null
# Job 2 reads the first frames32 frames of the same floats.
head -c $((frames32 * 8)) in.f32 >in32.f32
"$host" encode in32.f32 in32-f32.wav --rate $rate --channels 2 --sample-type f32 >/dev/null

# bench NAME INPUT COMMAND... : one job through hyperfine, commands given as "label=command".
bench() {
  local name=$1 input=$2
  shift 2
  local args=()
  for entry in "$@"; do args+=(-n "${entry%%=*}" "${entry#*=}"); done
  args+=(-n cp "cp $input copy.out")
  # hyperfine's notes on outliers go to its log; a failing command still stops the script, with the log shown.
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$name.json" \
    --prepare 'rm -f out.wav copy.out' "${args[@]}" >/dev/null 2>hyperfine.log || { cat hyperfine.log >&2; exit 1; }
  python3 - "$name" "$name.json" <<'EOF'
import json, sys
name, path = sys.argv[1], sys.argv[2]
results = {r["command"]: r for r in json.load(open(path))["results"]}
ours = results["varnhost"]["mean"]
print(f"\n{name}")
print(f"  {'tool':<16}{'mean s':>9}{'± s':>8}{'ratio':>9}")
for label, r in results.items():
    ratio = r["mean"] / ours
    print(f"  {label:<16}{r['mean']:9.3f}{r['stddev'] or 0:8.3f}{ratio:9.2f}")
EOF
}

echo "bench-encode: $runs runs each; ratio = tool time / varnhost time"
size="$(python3 -c "print(f'{$gib / (1 << 30):g} GiB')")"
bench "raw float -> 24-bit WAV ($size)" in.f32 \
  "varnhost=$host encode in.f32 out.wav --rate $rate --channels 2 --sample-type s24" \
  "sox=sox -D -t f32 -r $rate -c 2 in.f32 -e signed-integer -b 24 out.wav" \
  "ffmpeg=ffmpeg -nostdin -v error -y -f f32le -ar $rate -ac 2 -i in.f32 -c:a pcm_s24le out.wav" \
  "sndfile-convert=sndfile-convert -pcm24 in-f32.wav out.wav"
bench "raw float -> 32-bit integer WAV ($size)" in32.f32 \
  "varnhost=$host encode in32.f32 out.wav --rate $rate --channels 2 --sample-type s32" \
  "sox=sox -D -t f32 -r $rate -c 2 in32.f32 -e signed-integer -b 32 out.wav" \
  "ffmpeg=ffmpeg -nostdin -v error -y -f f32le -ar $rate -ac 2 -i in32.f32 -c:a pcm_s32le out.wav" \
  "sndfile-convert=sndfile-convert -pcm32 in32-f32.wav out.wav"
bench "16-bit WAV ($size) -> 32-bit float WAV" in-s16.wav \
  "varnhost=$host convert in-s16.wav out.wav --sample-type f32" \
  "sox=sox -D in-s16.wav -e floating-point -b 32 out.wav" \
  "ffmpeg=ffmpeg -nostdin -v error -y -i in-s16.wav -c:a pcm_f32le out.wav" \
  "sndfile-convert=sndfile-convert -float32 in-s16.wav out.wav"
