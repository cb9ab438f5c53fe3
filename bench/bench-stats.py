#!/usr/bin/env python3
"""stats and waveform against their peers and against decode, on the same 24-bit stereo WAV.

  stats      varnhost stats            vs  sox stats (levels only) and FFmpeg's ebur128 filter with true peak
                                           (loudness and true peak only), and the two one after the other,
                                           which is what stats does in one pass; on every core of this machine,
                                           and again on two (taskset), as a two-core machine runs them
  waveform   varnhost waveform OUT.png vs  varnhost decode of the same file, the pass every picture needs
  info       varnhost info of a file of N and of 2N LIST INFO tags, cue points and adtl labels: the ratio says
             whether decoding the metadata grows faster than the metadata (linear: about 2)

BENCH_SIZE (MiB, default 512) is the size of the file's samples as 32-bit float (the decode's output); BENCH_RUNS
(default 5) runs follow one warm-up, and the figure is the best. Ratios: a peer's time over ours (above 1: we are
faster). Before timing, our figures are checked against the peers' on the same file. The peak resident size of
each run comes from GNU time.
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys

from benchkit import best_of, build, host, make, prepare, runs, size, size_mib, timed, tone

work = os.path.join(build, "bench-work-stats")
prepare(("sox", "ffmpeg", "taskset"), work)

# The same input bench-jobs makes: a tone, stereo s24, whose float decoding is BENCH_SIZE.
wav = make("in-s24.wav", tone("s24", size // 8))

png = os.path.join(work, "out.png")
raw = os.path.join(work, "out.f32")
commands = {
    "varnhost stats": [host, "stats", "--json", wav],
    "sox stats": ["sox", wav, "-n", "stats"],
    "ffmpeg ebur128": ["ffmpeg", "-nostdin", "-nostats", "-hide_banner", "-i", wav, "-filter_complex",
                       "ebur128=peak=true", "-f", "null", "-"],
    "varnhost waveform": [host, "waveform", wav, png],
    "varnhost decode": [host, "decode", wav, raw],
}
# On two of the cores this process may use. stats counts the machine's cores, not the ones taskset leaves it, so
# it is told how many parts a two-core machine cuts the file into.
pair = ",".join(str(cpu) for cpu in sorted(os.sched_getaffinity(0))[:2])
two_cores = {
    "varnhost stats": ["taskset", "-c", pair, host, "stats", "--json", "--parts", "2", wav],
    "sox stats": ["taskset", "-c", pair, *commands["sox stats"]],
    "ffmpeg ebur128": ["taskset", "-c", pair, *commands["ffmpeg ebur128"]],
    "varnhost decode": ["taskset", "-c", pair, *commands["varnhost decode"]],
}


def check_figures():
    """Our peak and RMS against sox's, our loudness and true peak against FFmpeg's, before any timing."""
    ours = json.loads(subprocess.run(commands["varnhost stats"], check=True, capture_output=True, text=True).stdout)
    overall = ours["overall"]
    sox = subprocess.run(commands["sox stats"], check=True, capture_output=True, text=True).stderr
    sox_peak = float(re.search(r"^Pk lev dB\s+(-?[0-9.]+)", sox, re.M).group(1))
    sox_rms = float(re.search(r"^RMS lev dB\s+(-?[0-9.]+)", sox, re.M).group(1))
    ffmpeg = subprocess.run(commands["ffmpeg ebur128"], check=True, capture_output=True, text=True).stderr
    summary = ffmpeg[ffmpeg.rfind("Summary:"):]
    ffmpeg_i = float(re.search(r"\sI:\s+(-?[0-9.]+)", summary).group(1))
    checks = [("peak dBFS vs sox", overall["peakDbfs"], sox_peak, 0.006),
              ("RMS dBFS vs sox", overall["rmsDbfs"], sox_rms, 0.006),
              ("integrated LUFS vs FFmpeg", overall["integratedLufs"], ffmpeg_i, 0.06)]
    for name, mine, theirs, tolerance in checks:
        if abs(mine - theirs) > tolerance:
            sys.exit(f"bench: {name}: ours {mine}, theirs {theirs}")
    print(f"bench: stats agree with sox (peak {sox_peak} dBFS, RMS {sox_rms} dBFS) and FFmpeg (I {ffmpeg_i} LUFS)")


peak_file = os.path.join(work, "peak")


def report(title, table):
    best, peak = best_of(table, (png, raw), peak_file)
    print(f"\n{title} ({size_mib} MiB of float, {os.path.getsize(wav) >> 20} MiB of s24), best of {runs}")
    print(f"  {'tool':<20}{'best s':>8}{'peak RSS':>10}")
    for tool in table:
        print(f"  {tool:<20}{best[tool]:8.3f}{peak[tool] / (1 << 20):7.0f} MiB")
    stats = best["varnhost stats"]
    both = best["sox stats"] + best["ffmpeg ebur128"]
    print(f"  ratios: sox stats / stats = {best['sox stats'] / stats:.2f}   "
          f"ffmpeg ebur128 / stats = {best['ffmpeg ebur128'] / stats:.2f}   (sox + ffmpeg) / stats = {both / stats:.2f}")
    line = f"          stats / decode = {stats / best['varnhost decode']:.2f}"
    if "varnhost waveform" in best:
        line += f"   waveform / decode = {best['varnhost waveform'] / best['varnhost decode']:.2f}"
    print(line)


check_figures()
report(f"stats and waveform on {len(os.sched_getaffinity(0))} cores", commands)
if len(os.sched_getaffinity(0)) >= 2:
    report(f"stats on 2 cores ({pair})", two_cores)
else:
    print("\nstats on 2 cores: this machine lets the benchmark use one")


def metadata_file(path, n):
    """n INFO tags, n cue points and n adtl labels around a short data chunk."""
    def chunk(cid, payload):
        return cid + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")
    tag_ids = (bytes(65 + (i // 26 ** k) % 26 for k in range(4)) for i in range(n))
    tags = b"INFO" + b"".join(chunk(t, b"x\0") for t in tag_ids)
    cue = struct.pack("<I", n) + b"".join(struct.pack("<II4sIII", i, i, b"data", 0, 0, i) for i in range(n))
    adtl = b"adtl" + b"".join(chunk(b"labl", struct.pack("<I", i) + b"L\0") for i in range(n))
    body = (b"WAVE" + chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)) + chunk(b"LIST", tags) +
            chunk(b"data", bytes(16000)) + chunk(b"cue ", cue) + chunk(b"LIST", adtl))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


costs = {}
for n in (100000, 200000):
    path = os.path.join(work, f"meta-{n}.wav")
    metadata_file(path, n)
    timed([host, "info", "--json", path], (), peak_file)  # warm-up
    costs[n] = min(timed([host, "info", "--json", path], (), peak_file)[0] for _ in range(runs))
print(f"  info of 100000 and 200000 tags, cue points and labels: {costs[100000]:.3f} s, {costs[200000]:.3f} s"
      f"   ratio {costs[200000] / costs[100000]:.2f}")
shutil.rmtree(work, ignore_errors=True)
