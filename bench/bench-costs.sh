#!/usr/bin/env bash
# Costs against the size of the file: time and peak memory of varnhost on a file of N and of 2N chunks, and their
# ratios. A cost linear in the file doubles (ratio about 2; peak memory, which starts from the program's own,
# somewhat less); a ratio near 4 is a cost that grows with the square of the chunk count.
#   decode     N one-frame "data" chunks (12 bytes each): every sample read looks up its data chunk
#   info-json  N tiny chunks of their own, each a metadata block: varnhost info --json lists them all
#   blocks     the same file: varnhost blocks lists them, reading each block's id
#   info-xmp   N tiny XMP chunks: info decodes every one and shows each under a key of its own
#   zero-slots 4N slots of 8 zero bytes and an empty chunk, against a file of the same size of empty chunks
#              alone (8N): a zero run costs what its bytes cost, so the ratio of the two opens stays at most 2
# The inputs are made by a script here and kept in the build folder. Each command runs BENCH_RUNS times; the
# fastest time and the largest peak resident size count.
set -euo pipefail
build=${1:-build}
runs=${BENCH_RUNS:-3}
varnhost="$build/bin/varnhost"
data="$build/bench-data"
half=${BENCH_COST_CHUNKS:-500000}

. "$(dirname "$0")/preflight.sh"
require_bench bench-costs "$varnhost" python3 /usr/bin/time
mkdir -p "$data"

# kind count: a 16-bit stereo file of `count` one-frame data chunks (kind data), of one data chunk and `count`
# chunks "abcd" (kind blocks) or "_PMX" (kind xmp) of 2 bytes each, or of `count` empty chunks "abcd", each
# after 8 zero bytes (kind zeroslots) or not (kind empty), then one data chunk.
make_input() {
  local file="$data/costs-$1-$2.wav"
  if [ ! -s "$file" ]; then
    python3 - "$1" "$2" "$file.part" <<'EOF'
import struct, sys
kind, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
fmt = struct.pack('<HHIIHH', 1, 2, 48000, 48000 * 4, 4, 16)
parts = [b'WAVE', b'fmt ', struct.pack('<I', len(fmt)), fmt]
if kind == 'data':
    parts += [b'data\x04\x00\x00\x00' + struct.pack('<hh', i & 0x7FFF, -(i & 0x7FFF)) for i in range(count)]
elif kind == 'zeroslots':
    parts += [(bytes(8) + b'abcd\x00\x00\x00\x00') * count, b'data\x04\x00\x00\x00\x00\x00\x00\x00']
elif kind == 'empty':
    parts += [b'abcd\x00\x00\x00\x00' * count, b'data\x04\x00\x00\x00\x00\x00\x00\x00']
else:
    chunk_id = b'_PMX' if kind == 'xmp' else b'abcd'
    parts += [b'data\x04\x00\x00\x00\x00\x00\x00\x00', (chunk_id + b'\x02\x00\x00\x00xy') * count]
body = b''.join(parts)
with open(path, 'wb') as out:
    out.write(b'RIFF' + struct.pack('<I', len(body)) + body)
EOF
    mv "$file.part" "$file"
  fi
  echo "$file"
}

# command...: "seconds kilobytes" of the fastest run and the largest peak resident size.
measure() {
  local best_time="" most_rss=0 t rss
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %M' -o "$data/costs.time" "$@" >/dev/null
    read -r t rss <"$data/costs.time"
    if [ -z "$best_time" ] || python3 -c "import sys; sys.exit(not $t < $best_time)"; then best_time=$t; fi
    [ "$rss" -gt "$most_rss" ] && most_rss=$rss
  done
  echo "$best_time $most_rss"
}

# name kind command-args...: the command on the N and 2N files ({} stands for the file), then the ratios.
bench() {
  local name=$1 kind=$2
  shift 2
  local small large
  small=$(make_input "$kind" "$half")
  large=$(make_input "$kind" $((2 * half)))
  local at_n at_2n
  at_n=$(measure "$varnhost" "${@//\{\}/$small}")
  at_2n=$(measure "$varnhost" "${@//\{\}/$large}")
  python3 - "$name" "$half" "$at_n" "$at_2n" <<'EOF'
import sys
name, n = sys.argv[1], int(sys.argv[2])
t1, m1 = map(float, sys.argv[3].split())
t2, m2 = map(float, sys.argv[4].split())
ratio = lambda a, b: f"{b / a:.2f}" if a > 0 else "n/a"
print(f"{name:10} N = {n} chunks: {t1:6.2f} s, {m1 / 1024:7.1f} MiB   2N: {t2:6.2f} s, {m2 / 1024:7.1f} MiB"
      f"   time 2N/N = {ratio(t1, t2)}, peak memory 2N/N = {ratio(m1, m2)}")
EOF
}

echo "bench-costs: time and peak memory at N and 2N chunks (linear: ratio about 2)"
# The open of a file of zero slots against one of empty chunks of the same size: the ratio of the times.
bench_zero_slots() {
  local slots=$((4 * half))
  local zeros empty at_zeros at_empty
  zeros=$(make_input zeroslots "$slots")
  empty=$(make_input empty $((2 * slots)))
  at_zeros=$(measure "$varnhost" decode "$zeros" "$data/costs.f32")
  at_empty=$(measure "$varnhost" decode "$empty" "$data/costs.f32")
  python3 - "$slots" "$at_zeros" "$at_empty" <<'EOF'
import sys
slots = int(sys.argv[1])
tz, _ = map(float, sys.argv[2].split())
te, _ = map(float, sys.argv[3].split())
ratio = tz / te if te > 0 else 0.0
verdict = "ok" if ratio <= 2 else "a zero run costs more than its bytes"
print(f"zero-slots {slots} slots: {tz:6.2f} s   same size of empty chunks: {te:6.2f} s   ratio = {ratio:.2f} (at most 2: {verdict})")
EOF
}

bench decode data decode '{}' "$data/costs.f32"
bench info-json blocks info --json '{}'
bench blocks blocks blocks '{}'
bench info-xmp xmp info --json '{}'
bench_zero_slots
rm -f "$data/costs.f32" "$data/costs.time"
