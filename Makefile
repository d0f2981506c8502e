# Two commands matter: `make run` and `make test`. Everything else is a piece of them.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
NATIVE := build/native
WINDOWS := build/windows
FUZZ := build/fuzz
BENCH := build/bench

.PHONY: all deps native windows fuzz-build bench-build test test-native test-windows test-fuzz test-format run demo fuzz bench bench-e2e format clean

all: native windows

deps:
	@scripts/install-deps

native: deps
	@cmake --preset native >/dev/null
	@cmake --build --preset native -j $(JOBS)

windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

fuzz-build: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

bench-build: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)

# every suite, then one summary line
test: native windows fuzz-build
	@scripts/run-tests all

test-native: native
	@scripts/run-tests native

test-windows: windows
	@scripts/run-tests windows

test-fuzz: fuzz-build
	@scripts/run-tests fuzz

test-format: deps
	@scripts/run-tests format

# long fuzzing sessions (FUZZ_SECONDS per target)
fuzz: fuzz-build
	@scripts/run-fuzzers $${FUZZ_SECONDS:-300}

bench: bench-build
	@scripts/run-bench

# the whole product's figures under Wine and Xvfb (several minutes; not part of make test)
bench-e2e: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS) --target kestrova fake-game press-key kestrova-export test_ca_setup
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS) --target kestrova-export bench_write_recording bench_peak_memory
	@scripts/run-bench-e2e

# only the executable, so that a first start does not wait for the test programs
run: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS) --target kestrova
	@scripts/run-kestrova

# Kestrova at work without the game: two sample battles, a local statistics service, F1 in this terminal
demo: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS) --target kestrova fake-game
	@scripts/run-demo

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

# the release package dist/kestrova-<version>-win64.zip (see scripts/make-dist for the ids it needs)
.PHONY: dist
dist: deps
	@scripts/make-dist
