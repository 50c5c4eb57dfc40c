# The two commands of the README: `make run` and `make test`.
.PHONY: all deps run test test-linux test-sanitize test-windows build-linux build-windows clean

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
