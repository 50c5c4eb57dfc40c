# The two commands of the README: `make run` and `make test`. Each test
# target is a CMake workflow preset (CMakePresets.json): configure, build and
# test one tree. `make bench` measures starts (bench/README.md), and is never
# part of `make test`.
.PHONY: all deps run test test-linux test-sanitize test-windows build-linux build-windows \
        check-format bench clean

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

clean:
	rm -rf build

# Installing for the current user and the release archives (cmake/Install.cmake).
.PHONY: install uninstall package

install: build-linux
	cmake --install build/linux --component user

uninstall:
	@cmake -DTOLVANE_ACTION=uninstall -P cmake/UserInstall.cmake

package: build-linux build-windows
	cd build/linux && cpack
	cd build/windows && cpack
