# The two commands of the README: `make run` and `make test`; `make bench`
# measures starts (bench/README.md), and is never part of `make test`.
.PHONY: all deps run test test-linux test-sanitize test-windows build-linux build-windows bench clean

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

test: test-linux test-sanitize test-windows

test-linux: build-linux
	ctest --preset linux

test-sanitize: deps
	cmake --preset linux-sanitize
	cmake --build --preset linux-sanitize
	ctest --preset linux-sanitize

test-windows: build-windows
	scripts/with-display.sh ctest --preset windows

# BENCH_ROUNDS, BENCH_SIZES and the other settings of bench/run-bench.sh
# pass through from the command line.
bench: deps
	cmake --preset bench-linux
	cmake --build --preset bench-linux
	cmake --preset bench-windows
	cmake --build --preset bench-windows
	bench/run-bench.sh

clean:
	rm -rf build
