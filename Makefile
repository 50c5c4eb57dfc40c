# The two commands of the README: `make run` and `make test`. `make run`
# builds the launcher alone, in a tree of its own without tests
# (build/launcher). Each test target is a CMake workflow preset
# (CMakePresets.json): configure, build and test one tree; `make test` also
# runs the format check, so that it runs all that CI runs. `make bench`
# measures starts (bench/README.md), and is never part of `make test`;
# `make long` runs the long reliability proofs.
.PHONY: all deps deps-run run test test-linux test-sanitize test-windows test-fuzz build-launcher \
        build-linux build-windows \
        build-fuzz check-format bench fuzz long-kills long-launchers long clean

all: build-launcher

# Two sets of Debian packages (scripts/install-deps.sh): building and
# running the launcher (deps-run), and what the tests, benchmarks and the
# Windows build add (deps).
deps-run:
	@scripts/install-deps.sh run

deps:
	@scripts/install-deps.sh test

build-launcher: deps-run
	cmake --preset launcher
	cmake --build --preset launcher

# The Linux tree with its tests, built without running them.
build-linux: deps
	cmake --preset linux
	cmake --build --preset linux

build-windows: deps
	cmake --preset windows
	cmake --build --preset windows

run: build-launcher
	@scripts/run-launcher.sh build/launcher

test: check-format test-linux test-sanitize test-windows test-fuzz

test-linux: deps
	cmake --workflow --preset linux

test-sanitize: deps
	cmake --workflow --preset linux-sanitize

# The Windows tests show windows: on a virtual X display of their own.
test-windows: deps
	scripts/with-display.sh cmake --workflow --preset windows

check-format: deps
	scripts/check-format.sh

# BENCH_ROUNDS, BENCH_SIZES and the other settings of bench/run-bench.sh
# pass through from the command line.
bench: deps
	cmake --preset bench-linux
	cmake --build --preset bench-linux
	cmake --preset bench-windows
	cmake --build --preset bench-windows
	bench/run-bench.sh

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
POWER_CUTS ?= 60
ROUNDS ?= 30

# Each test prints its figures: kills that left the old, the new or a torn
# file (also of a hard-linked file, under both names after the next start),
# what they left behind, and the power cuts after a clean exit that lost a
# write (the power cuts need root).
long-kills: deps build-linux
	TOLVANE_KILLS=$(KILLS) build/linux/settings/settings_tests --gtest_filter='*KilledWriter*'
	TOLVANE_POWER_CUTS=$(POWER_CUTS) build/linux/app/e2e/reliability/launcher_reliability_e2e_tests \
	  --gtest_filter='PowerCut*'

long-launchers: deps build-linux
	TOLVANE_LAUNCHER_ROUNDS=$(ROUNDS) build/linux/app/e2e/reliability/launcher_reliability_e2e_tests \
	  --gtest_filter='*ManyLaunchers*'

long: fuzz long-kills long-launchers

clean:
	rm -rf build

# Installing for the current user and the release archives (cmake/Install.cmake).
.PHONY: install uninstall package

install: build-launcher
	cmake --install build/launcher --component user

uninstall:
	@cmake -DTOLVANE_ACTION=uninstall -P cmake/UserInstall.cmake

package: build-launcher build-windows
	cd build/launcher && cpack
	cd build/windows && cpack
