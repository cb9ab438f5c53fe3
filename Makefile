# The front door. `make demo` and `make check` do all the set-up on a fresh Debian machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WINDOWS_BUILD ?= build-windows
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
FUZZ_SECONDS ?= 60
FUZZ_LARGE_SECONDS ?= 40
PREFIX     ?= /usr/local
DESTDIR    ?=

# Everything the build, the tests and the benchmarks need, from Debian's archive.
DEB_PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev \
  libcli11-dev nlohmann-json3-dev libpugixml-dev libfltk1.3-dev \
  sox ffmpeg sndfile-programs xvfb xdotool x11-apps imagemagick tmux hyperfine python3 time \
  pkgconf dpkg-dev clang-format libebur128-dev libcairo2-dev libfontconfig-dev mediainfo lintian
# Replacing a file: its access list (setfacl, getfacl) and the loop-mounted XFS image of the power-cut test.
DEB_PACKAGES += acl xfsprogs
# An open racing a file renamed over its path: strace's fault injection holds the open.
DEB_PACKAGES += strace
# The Windows build: the cross compiler, windres, and Wine to run its tests.
WINDOWS_DEB_PACKAGES := g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine64 wine libz-mingw-w64-dev

.PHONY: all deps build test asan asan-test fuzz windows windows-deps windows-check windows-package demo check bench install debian-packages package format format-check clean

all: build

deps:
	@missing=$$(for p in $(DEB_PACKAGES) $(WINDOWS_DEB_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -z "$$missing" ]; then echo "deps: all installed"; \
	elif [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null; then \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	else echo "deps: missing packages; as root run:"; echo "  apt-get install -y $$missing"; exit 1; fi
	@# The Windows build compiles libraries from their Debian source packages: apt-get source needs a deb-src entry.
	@if ! apt-cache showsrc pugixml 2>/dev/null | grep -q '^Package:'; then \
	  if [ "$$(id -u)" = 0 ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then \
	    sed 's/^Types: deb$$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
	      > /etc/apt/sources.list.d/varnwav-deb-src.sources && apt-get update -qq; \
	  else echo "deps: add a deb-src entry for Debian's archive (apt-get source needs one)"; exit 1; fi; fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVARNWAV_SANITIZE=ON

asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Peer, install and benchmark-sized tests add nothing under the sanitizers but time; they run in the plain build.
asan-test: asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure -E '^(peer|install)_tests\.'

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVARNWAV_FUZZ=ON -DVARNWAV_TESTS=OFF

fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@if [ -x tests/fuzz/run-fuzzer ]; then FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_LARGE_SECONDS=$(FUZZ_LARGE_SECONDS) tests/fuzz/run-fuzzer $(FUZZ_BUILD); fi

# Windows: a cross build with mingw-w64 into $(WINDOWS_BUILD)/bin (cmake/mingw-w64-x86_64.cmake), over the
# libraries that Debian ships for Linux only, built for mingw from the Debian sources of the versions installed
# for Linux (cmake/windows-deps.sh; a library already built is not built again).
windows-deps:
	cmake/windows-deps.sh $(WINDOWS_BUILD)/deps $(JOBS)

$(WINDOWS_BUILD)/build.ninja: | windows-deps
	cmake -S . -B $(WINDOWS_BUILD) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo

windows: windows-deps $(WINDOWS_BUILD)/build.ninja
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The zip for a Windows host, $(WINDOWS_BUILD)/packages/varnwav-VERSION-win64.zip: every Windows build writes it.
windows-package: windows

# The Windows suites under Wine, in a prefix inside the build folder, with one Wine server for the whole run:
# started to stay (-p) before the tests (one left by an earlier run in this prefix is stopped first), stopped
# after them. Then the Linux build's CLI suites against varnhost.exe (tests/windows/run-cli-suites), under the
# same server. Wine finds its server by a folder in $$TMPDIR, so the server and every wine-run see no TMPDIR.
WINE_ENV = env -u TMPDIR WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine WINEDEBUG=-all
windows-check: windows build
	@$(WINE_ENV) wineserver -k 2>/dev/null; $(WINE_ENV) wineserver -w; $(WINE_ENV) wineserver -p
	@# One program first, so that the prefix's services are up before the tests start in parallel.
	@$(WINE_ENV) wine cmd /c exit
	@$(WINE_ENV) ctest --test-dir $(WINDOWS_BUILD) -j $(JOBS) --output-on-failure && \
	  $(WINE_ENV) tests/windows/run-cli-suites $(BUILD) $(WINDOWS_BUILD) $(JOBS); status=$$?; \
	  $(WINE_ENV) wineserver -k; $(WINE_ENV) wineserver -w; exit $$status
	@# The cross-check: what the Linux build's module writes and reads is what the Windows build's does.
	$(BUILD)/tests/module_tests --gtest_filter='CrossPlatform.*' --gtest_brief=1
	diff -r $(BUILD)/cross-check $(WINDOWS_BUILD)/cross-check && echo "cross-check: Linux and Windows alike"

demo: deps build
	./demo/run-demo $(BUILD)

check: deps
	$(MAKE) format-check
	$(MAKE) test
	$(MAKE) asan-test
	$(MAKE) fuzz
	$(MAKE) windows-check

# BENCH_SIZE: MiB of the larger side of each job (default 512; 2048 shows that memory stays flat).
BENCH_SIZE ?= 512
BENCH_RUNS ?= 5
bench: deps build
	BENCH_SIZE=$(BENCH_SIZE) BENCH_RUNS=$(BENCH_RUNS) ./bench/run-bench $(BUILD)

# The same tree as `cmake --install`: bin/, lib/varnwav/, include/varnwav/, lib/cmake/, share/pkgconfig/, share/.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian packages varnwav and varnwav-dev of that tree under /usr, in $(BUILD)/packages/; lintian passes them.
debian-packages: build
	./dist/debian/make-packages $(BUILD)

# Every package: the Debian ones and the zip for a Windows host, $(WINDOWS_BUILD)/packages/varnwav-VERSION-win64.zip.
package: debian-packages windows

# The C++ sources under version control, in the style of .clang-format (Debian's clang-format 14).
CLANG_FORMAT ?= clang-format-14
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./$(BUILD) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)

format:
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)

# Names each file that `make format` would change and fails if there is one, or if clang-format is missing or
# fails for another reason: a check that cannot run must not pass.
format-check:
	@command -v $(CLANG_FORMAT) >/dev/null 2>&1 || { echo "format-check: $(CLANG_FORMAT) not found (make deps installs clang-format)" >&2; exit 1; }
	@report=$$($(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES) 2>&1); status=$$?; \
	  unformatted=$$(printf '%s\n' "$$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u); \
	  if [ -n "$$unformatted" ]; then echo "format-check: not formatted:"; echo "$$unformatted"; exit 1; fi; \
	  if [ $$status -ne 0 ]; then echo "format-check: $(CLANG_FORMAT) failed (exit $$status):" >&2; printf '%s\n' "$$report" >&2; exit 1; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
