#!/usr/bin/env bash
# Opening costs of the chunk scan, through `varnhost info` (load, open, scan, report):
#   1. a 16-bit stereo file followed by 256 MiB, 512 MiB and 1 GiB of zeros (preallocated and never trimmed),
#      sparse: time and peak memory against `cat` reading the same bytes, and the ratios as the zeros double;
#   2. a million empty chunks after the data, with a "ds64" table of 5000 entries and with an empty one: every
#      header is looked up in the table, so the ratio says whether a lookup grows with the table.
# Goal: 1 GiB of zeros opens well under a second; peak memory stays flat as the zeros double; ratio 2 near 1.
set -euo pipefail
build=$(realpath "${1:-build}")
host="$build/bin/varnhost"
runs=${BENCH_RUNS:-5}
. "$(dirname "$0")/preflight.sh"
require_bench bench-scan "$host" python3 /usr/bin/time

work="$build/bench-scan"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

python3 - "$host" "$work" "$runs" <<'EOF'
import os, statistics, struct, subprocess, sys, time

host, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
MiB = 1 << 20

def chunk(cid, payload, size=None):
    body = cid + struct.pack("<I", len(payload) if size is None else size) + payload
    return body + (b"\0" if len(payload) % 2 else b"")

def wav(riff, body):
    return riff + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + body

fmt = chunk(b"fmt ", struct.pack("<HHIIHH", 1, 2, 48000, 48000 * 4, 4, 16))
head = wav(b"RIFF", fmt + chunk(b"data", bytes(4 * 48000)))

def write(name, data, length=None):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(data)
        if length is not None:
            f.truncate(length)
    return path

# Wall time (median of runs) and peak resident memory (KiB, largest of runs) of one command. GNU time reads the
# peak: a child of this script would count the script's own pages in its peak.
def measure(argv):
    times, peak = [], 0
    report = os.path.join(work, "peak")
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            sys.exit(f"bench-scan: {' '.join(argv)} failed")
        peak = max(peak, int(open(report).read().split()[-1]))
    return statistics.median(times), peak

def info(path):
    return measure([host, "info", path])

def cat(path):
    return measure(["sh", "-c", 'cat "$0" >/dev/null', path])

print(f"bench-scan: varnhost info, median of {runs} runs; memory is the peak resident set")
base_t, base_m = info(write("no-zeros.wav", head))
print(f"  no zeros          {base_t:7.3f} s {base_m:8d} KiB")
previous = None
for size in (256, 512, 1024):
    path = write(f"zeros-{size}MiB.wav", head, len(head) + size * MiB)
    t, m = info(path)
    ct, _ = cat(path)
    line = f"  {size:4d} MiB of zeros {t:7.3f} s {m:8d} KiB   varnhost / cat = {t / ct:.2f}"
    if previous:
        line += f"   time x{t / previous[0]:.2f}, memory x{m / previous[1]:.2f} for twice the zeros"
    print(line)
    previous = (t, m)
    os.remove(path)

def ds64(entries):
    table = b"".join(struct.pack("<4sQ", b"k%03d" % (i % 1000) if i < 1000 else b"%04d" % i, 2) for i in range(entries))
    return chunk(b"ds64", struct.pack("<QQQI", 0, 4 * 48000, 48000, entries) + table)

empties = (b"abcd" + bytes(4)) * (1 << 20)
rf64 = lambda entries: wav(b"RF64", ds64(entries) + fmt + chunk(b"data", bytes(4 * 48000), 0xFFFFFFFF) + empties)
big_t, _ = info(write("ds64-5000.wav", rf64(5000)))
small_t, _ = info(write("ds64-0.wav", rf64(0)))
print(f"  a million empty chunks: ds64 of 5000 entries {big_t:.3f} s, of none {small_t:.3f} s   ratio {big_t / small_t:.2f}")
EOF
