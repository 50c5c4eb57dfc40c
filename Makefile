# The two commands of the README: `make run` and `make test`.
.PHONY: all deps run test test-linux test-sanitize test-windows test-fuzz build-linux build-windows \
	build-fuzz fuzz long-kills long-launchers long clean

all: build-linux

deps:
	@scripts/install-deps.sh

build-linux: deps
	cmake --preset linux
	cmake --build --preset linux

build-windows: deps
	cmake --preset windows
	cmake --build --preset windows

run: build-linux
	@scripts/run-launcher.sh build/linux

test: test-linux test-sanitize test-windows test-fuzz

test-linux: build-linux
	ctest --preset linux

test-sanitize: deps
	cmake --preset linux-sanitize
	cmake --build --preset linux-sanitize
	ctest --preset linux-sanitize

test-windows: build-windows
	scripts/with-display.sh ctest --preset windows

# The fuzz targets (fuzz/): CI runs each for seconds on its seed corpus;
# `make fuzz` runs each for long, FUZZ_JOBS processes side by side, until
# FUZZ_RUNS inputs have run or FUZZ_SECONDS have passed.
FUZZ_RUNS ?= 10000000
FUZZ_SECONDS ?= 3600
FUZZ_JOBS ?= 6

build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz

test-fuzz: build-fuzz
	ctest --preset fuzz
	@cat build/fuzz/fuzz/work/*/summary.txt

fuzz: build-fuzz
	FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) \
	  ctest --preset fuzz --parallel 1 --timeout $$(( $(FUZZ_SECONDS) + 600 ))
	@cat build/fuzz/fuzz/work/*/summary.txt

# The long runs of the reliability tests, on the Linux tree.
KILLS ?= 1000
ROUNDS ?= 30

long-kills: build-linux
	TOLVANE_KILLS=$(KILLS) build/linux/settings/settings_tests --gtest_filter='KilledWriter.*'

long-launchers: build-linux
	TOLVANE_LAUNCHER_ROUNDS=$(ROUNDS) build/linux/app/e2e/launcher_reliability_e2e_tests \
	  --gtest_filter='ManyLaunchers*'

long: fuzz long-kills long-launchers

clean:
	rm -rf build
