# What a shell benchmark checks before it starts, sourced by each: its tools and the built varnhost. A missing
# one ends the benchmark with the step that provides it.
# require_bench NAME VARNHOST TOOL...
require_bench() {
  local name=$1 host=$2 tool
  shift 2
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing: run make deps" >&2; exit 1; }
  done
  [ -x "$host" ] || { echo "$name: $host is missing: run make build" >&2; exit 1; }
}
