#!/usr/bin/env python3
"""The four jobs of varnhost against sox, FFmpeg and sndfile-convert, and against the floor, timed in one run.

  decode s24   a 24-bit stereo WAV to raw 32-bit float
  encode s24   raw 32-bit float (stereo, 48 kHz) to a 24-bit WAV
  encode s32   the same floats to a 32-bit integer WAV
  convert f32  a 16-bit stereo WAV to a 32-bit float WAV

BENCH_SIZE (MiB, default 512) is the larger side of every job (the decode's output, the encodes' input, the
convert's output); the floor is `cp` of a file of that size, which every tool must at least read or write.
Every command runs BENCH_RUNS times (default 5) after one warm-up, each time after its output is removed and
the disk synced; the figure is the best run. Ratios: a peer's time over ours (above 1: we are faster) and ours
over the floor. The peak resident size of each run comes from GNU time.

BENCH_JOBS picks some of the jobs by name. Our outputs are checked before timing: against a peer where that peer computes the same samples, and, whole
file, against the digests the previous build left in the data folder (BENCH_RESET_REFERENCE=1 starts afresh).
"""
import hashlib
import json
import os
import shutil
import sys

from benchkit import best_of, build, data, host, make, prepare, rate, run, runs, size, size_mib, tone

work = os.path.join(build, "bench-work")

GOAL_FLOOR = 1.3
GOAL_RSS_MIB = 128

prepare(("sox", "ffmpeg", "sndfile-convert", "sync", "cp"), work)

# Inputs, every size in whole stereo frames.
f32_wav = make("in-f32.wav", tone("f32", size // 8))
f32_raw = make("in.f32", lambda out: run([host, "decode", f32_wav, out]))
s24_wav = make("in-s24.wav", tone("s24", size // 8))             # decodes to `size` bytes of float
s16_wav = make("in-s16.wav", tone("s16", size // 8))             # converts to `size` bytes of float
floor_file = f32_raw                                             # exactly `size` bytes

out = os.path.join(work, "out.wav")
raw_out = os.path.join(work, "out.raw")  # sndfile-convert writes headerless output only to a .raw name
enc = ["--rate", str(rate), "--channels", "2"]
raw_in = ["-f", "f32le", "-ar", str(rate), "-ac", "2"]
sox_raw_in = ["-t", "f32", "-r", str(rate), "-c", "2"]

# name: (output, {tool: command}); sox runs with -D so that it does not dither where the others do not.
jobs = {
    "decode s24": (raw_out, {
        "varnhost": [host, "decode", s24_wav, raw_out],
        "sox": ["sox", s24_wav, "-t", "f32", raw_out],
        "ffmpeg": ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", s24_wav, "-f", "f32le", raw_out],
        "sndfile-convert": ["sndfile-convert", "-float32", s24_wav, raw_out],
    }),
    "encode s24": (out, {
        "varnhost": [host, "encode", f32_raw, out, *enc, "--sample-type", "s24"],
        "sox": ["sox", "-D", *sox_raw_in, f32_raw, "-e", "signed-integer", "-b", "24", out],
        "ffmpeg": ["ffmpeg", "-nostdin", "-v", "error", "-y", *raw_in, "-i", f32_raw, "-c:a", "pcm_s24le", out],
        # sndfile-convert cannot read raw samples: it reads the same floats in a float WAV file.
        "sndfile-convert": ["sndfile-convert", "-pcm24", f32_wav, out],
    }),
    "encode s32": (out, {
        "varnhost": [host, "encode", f32_raw, out, *enc, "--sample-type", "s32"],
        "sox": ["sox", "-D", *sox_raw_in, f32_raw, "-e", "signed-integer", "-b", "32", out],
        "ffmpeg": ["ffmpeg", "-nostdin", "-v", "error", "-y", *raw_in, "-i", f32_raw, "-c:a", "pcm_s32le", out],
        "sndfile-convert": ["sndfile-convert", "-pcm32", f32_wav, out],
    }),
    "convert f32": (out, {
        "varnhost": [host, "convert", s16_wav, out, "--sample-type", "f32"],
        "sox": ["sox", "-D", s16_wav, "-e", "floating-point", "-b", "32", out],
        "ffmpeg": ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", s16_wav, "-c:a", "pcm_f32le", out],
        "sndfile-convert": ["sndfile-convert", "-float32", s16_wav, out],
    }),
}
# BENCH_JOBS (comma-separated names, say "decode s24,convert f32"): only those jobs, for a quick look.
if os.environ.get("BENCH_JOBS"):
    wanted = [name.strip() for name in os.environ["BENCH_JOBS"].split(",")]
    unknown = [name for name in wanted if name not in jobs]
    if unknown:
        sys.exit(f"bench: no job {unknown[0]!r}; the jobs are: {', '.join(jobs)}")
    jobs = {name: jobs[name] for name in wanted}

# The peer that computes exactly our samples for a job, and how both outputs are read for the comparison.
same_samples = {
    "decode s24": ("ffmpeg", None),
    "encode s32": ("sox", ["-f", "s32le"]),
    "convert f32": ("ffmpeg", ["-f", "f32le"]),
}


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 24):
            h.update(chunk)
    return h.hexdigest()


def samples_digest(path, fmt):
    """The digest of a file's samples as FFmpeg decodes them, or of the file itself (fmt None)."""
    if fmt is None:
        return digest(path)
    decoded = os.path.join(work, "samples.raw")
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, *fmt, decoded])
    d = digest(decoded)
    os.remove(decoded)
    return d


def check_outputs():
    reference_path = os.path.join(data, "reference.json")
    reset = os.environ.get("BENCH_RESET_REFERENCE") == "1"
    reference = {} if reset or not os.path.exists(reference_path) else json.load(open(reference_path))
    failed = False
    for name, (output, commands) in jobs.items():
        run(commands["varnhost"])
        ours = digest(output)
        if name in same_samples:
            peer, fmt = same_samples[name]
            mine = samples_digest(output, fmt)
            run(commands[peer])
            if samples_digest(output, fmt) != mine:
                print(f"bench: {name}: our samples differ from {peer}'s", file=sys.stderr)
                failed = True
            else:
                print(f"bench: {name}: samples identical to {peer}'s")
        if name in reference and reference[name] != ours:
            print(f"bench: {name}: output differs from the previous build's", file=sys.stderr)
            failed = True
        elif name in reference:
            print(f"bench: {name}: output identical to the previous build's")
        reference[name] = ours
        os.remove(output)
    if failed:
        sys.exit(1)
    json.dump(reference, open(reference_path, "w"), indent=1)


peak_file = os.path.join(work, "peak")


def bench(name, output, commands):
    floor = os.path.join(work, "floor")
    commands = dict(commands, floor=["cp", floor_file, floor])
    best, peak = best_of(commands, (output, floor), peak_file)
    ours = best["varnhost"]
    print(f"\n{name} ({size_mib} MiB), best of {runs}")
    print(f"  {'tool':<16}{'best s':>8}{'peak RSS':>10}   ratio")
    for tool in commands:
        if tool == "varnhost":
            ratio = f"varnhost / floor = {ours / best['floor']:.2f}"
        elif tool == "floor":
            ratio = ""
        else:
            ratio = f"{tool} / varnhost = {best[tool] / ours:.2f}"
        print(f"  {tool:<16}{best[tool]:8.3f}{peak[tool] / (1 << 20):7.0f} MiB   {ratio}")
    return best, peak


check_outputs()
results = {name: bench(name, output, commands) for name, (output, commands) in jobs.items()}

print(f"\nsummary ({size_mib} MiB, best of {runs}): floor ratio (goal <= {GOAL_FLOOR}), lead "
      f"(fastest peer / ours, goal > 1), our peak RSS (goal < {GOAL_RSS_MIB} MiB at 2048)")
for name, (best, peak) in results.items():
    floor = best["varnhost"] / best["floor"]
    lead = min(best[t] for t in ("sox", "ffmpeg", "sndfile-convert")) / best["varnhost"]
    rss = peak["varnhost"] / (1 << 20)
    verdict = "met" if floor <= GOAL_FLOOR and lead > 1 and rss < GOAL_RSS_MIB else "missed"
    print(f"  {name:<12} floor {floor:5.2f}   lead {lead:5.2f}   RSS {rss:6.0f} MiB   goal {verdict}")
shutil.rmtree(work, ignore_errors=True)
