"""What the Python benchmarks share: their settings, the tools they need, their inputs (made once per size and
kept), and timed runs with the peak resident size, best of BENCH_RUNS after one warm-up."""
import os
import shutil
import subprocess
import sys
import time

build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build")
host = os.path.join(build, "bin", "varnhost")
size_mib = int(os.environ.get("BENCH_SIZE", "512"))
runs = int(os.environ.get("BENCH_RUNS", "5"))
size = size_mib << 20
rate = 48000
data = os.path.join(build, "bench-data", f"{size_mib}MiB")


def prepare(tools, work):
    """Stops at once when a tool or varnhost is missing; makes the data folder and an empty work folder."""
    for tool in tools:
        if shutil.which(tool) is None or not os.access("/usr/bin/time", os.X_OK):
            sys.exit(f"bench: {tool} is missing: run make deps")
    if not os.access(host, os.X_OK):
        sys.exit(f"bench: {host} is missing: run make build")
    os.makedirs(data, exist_ok=True)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)


def run(command, **kw):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kw)


def make(name, recipe):
    """An input made once per size and kept; a half-made one never survives."""
    path = os.path.join(data, name)
    if not os.path.exists(path):
        print(f"bench: making {path}", flush=True)
        part = path + ".part" + os.path.splitext(path)[1]
        recipe(part)
        os.rename(part, path)
    return path


def tone(sample_type, frames):
    """A recipe: a stereo tone of `frames` frames at `rate`."""
    return lambda out: run([host, "tone", out, "--rate", str(rate), "--channels", "2", "--sample-type", sample_type,
                            "--seconds", repr(frames / rate)], stderr=subprocess.DEVNULL)


def timed(command, outputs, peak_file):
    """One run after the outputs are removed and the disk synced: (seconds, peak resident bytes)."""
    for path in outputs:
        if os.path.exists(path):
            os.remove(path)
    subprocess.run(["sync"], check=True)
    # GNU time reports the peak: the kernel's figure for a child of this process would start from the
    # resident size of the Python that forked it.
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file, *command], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"bench: {' '.join(command)} failed")
    with open(peak_file) as f:
        return elapsed, int(f.read().split()[-1]) * 1024


def best_of(table, outputs, peak_file):
    """The best time and the greatest peak resident size of each command of the table over BENCH_RUNS runs."""
    best = {tool: float("inf") for tool in table}
    peak = {tool: 0 for tool in table}
    for r in range(runs + 1):
        for tool, command in table.items():
            seconds, rss = timed(command, outputs, peak_file)
            if r == 0:
                continue  # warm-up: the page cache holds the input afterwards
            best[tool] = min(best[tool], seconds)
            peak[tool] = max(peak[tool], rss)
    return best, peak
