# Thin wrapper over the CMake presets. `make run` and `make test` work on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)
PRESET ?= release

.PHONY: deps configure build run test bench asan clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@build/$(PRESET)/app/loamline

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

bench: build
	@build/$(PRESET)/bench/loamline-bench

asan:
	@$(MAKE) test PRESET=asan

clean:
	@rm -rf build
