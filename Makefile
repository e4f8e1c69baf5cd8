# Thin wrapper over the CMake presets. `make run` and `make test` work on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)
PRESET ?= release

.PHONY: deps configure build run test bench asan soak fuzz clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@build/$(PRESET)/app/loamline

# Without a display (CI, a server) the rendering tests run under a virtual X server with Mesa's
# software renderer; with one they use it.
test: build
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
		xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset $(PRESET) -j $(JOBS); \
	else \
		ctest --preset $(PRESET) -j $(JOBS); \
	fi

bench: build
	@build/$(PRESET)/bench/loamline-bench

asan:
	@$(MAKE) test PRESET=asan

# SOAK_CRASHES crashes one after another (off a deck, into a branch, overdone manuals, random
# input), each watched until the bike is back under the body; then random rides on "jump", "park"
# and "drop:6" (SOAK_RIDES each, SOAK_SECONDS long), a few at a time. `make soak PRESET=asan` runs
# them in the sanitizer build.
SOAK_CRASHES ?= 500
SOAK_RIDES ?= 200
SOAK_SECONDS ?= 60
soak: build
	@build/$(PRESET)/tests/game/crash/loamline-crash-soak $(SOAK_CRASHES)
	@tools/soak.sh build/$(PRESET)/app/loamline-sim $(SOAK_RIDES) $(SOAK_SECONDS) $(JOBS)

# libFuzzer targets for the readers of outside data (ride files, preferences, the input definition,
# animators), built with clang and the address and undefined-behaviour sanitizers, each run for
# FUZZ_SECONDS at once. A crashing input is kept in build/fuzz/fuzz-findings.
FUZZ_SECONDS ?= 60
fuzz:
	@tools/install-deps.sh --fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@tools/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

clean:
	@rm -rf build
