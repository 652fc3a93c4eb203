# make check   install what is missing, build, run every test
# make demo    the same set-up, then the system on a simulated board
# make web     the system for one's own browser on the host's loopback (PORT=8080)
# make bench   the benchmarks
# make fuzz    the fuzz targets (clang, libFuzzer) in build-fuzz
# make fuzz-run  every fuzz target for FUZZ_SECONDS, FUZZ_JOBS at once
# make ci      what CI runs: check with warnings as errors, the sanitizer
#              build's tests, the board (armhf) build's tests under qemu and
#              the fuzz targets
JOBS ?= $(shell nproc)
WERROR ?= OFF
CMAKE_FLAGS = --no-warn-unused-cli -G Ninja -DNRV_WERROR=$(WERROR)

FUZZ_SECONDS ?= 40
FUZZ_JOBS ?= $(JOBS)

.PHONY: all bootstrap build check check-asan check-armhf fuzz fuzz-run demo web bench ci clean

all: build

bootstrap:
	scripts/bootstrap

build: bootstrap
	cmake -S . -B build $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS)

check: build
	cd build && ctest --output-on-failure -j $(JOBS)

check-asan: bootstrap
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DNRV_SANITIZE=ON -DNRV_BENCH=OFF >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# qemu-user 7.2 crashes on SEM_UNDO semaphore operations, so only the tests
# that need no board run under it; it also does not deliver a file-size limit
# the way the kernel does, which the full-disk case of the record files uses.
# Left out under qemu-user: a failed write needs a real file system; a second
# thread of the test program dies under the emulator (one thread passes the same stores).
check-armhf:
	scripts/bootstrap armhf
	cmake -S . -B build-armhf $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/armhf.cmake >/dev/null
	cmake --build build-armhf -j $(JOBS)
	cd build-armhf && ctest --output-on-failure -j $(JOBS) -LE board -E "RecordFile.FailedWriteLeavesOldFileWhole|ConfigApply.CoolingSettingsStoredInOrder"

# Every target instrumented for libFuzzer, ASan and UBSan; the normal builds
# never build fuzz/.
fuzz:
	scripts/bootstrap fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DNRV_FUZZ=ON -DNRV_TESTS=OFF -DNRV_BENCH=OFF >/dev/null
	cmake --build build-fuzz --target fuzz -j $(JOBS)

fuzz-run: fuzz
	scripts/fuzz-run build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

demo: build
	NRV_BUILD=$(CURDIR)/build sim/board run --lay /sbin/mgetty=/usr/sbin/mgetty -- sim/demo build/bin
	NRV_BUILD=$(CURDIR)/build sim/board run -- sim/demo-power-board build/bin
	NRV_BUILD=$(CURDIR)/build sim/board run -- sim/demo-rack build/bin
	NRV_BUILD=$(CURDIR)/build sim/board run -- sim/demo-access build/bin
	NRV_BUILD=$(CURDIR)/build sim/board run -- bash sim/demo-views build/bin
	NRV_BUILD=$(CURDIR)/build sim/board run -- sim/demo-board build/bin demo-outward
	NRV_BUILD=$(CURDIR)/build sim/board run -- sim/demo-board build/bin demo-cooling
	(cd build/browser && { cmp -s package-lock.json node_modules/.nrv-lock || { npm ci --no-audit --no-fund && cp package-lock.json node_modules/.nrv-lock; }; }) || echo "(playwright-core not installed: no screenshots)"; NRV_BUILD=$(CURDIR)/build NRV_BOARD_OUT=$(CURDIR)/build/demo NRV_NODE_MODULES=$(CURDIR)/build/browser/node_modules sim/board run -- sim/demo-allviews build/bin
	NRV_BUILD=$(CURDIR)/build sim/board run -- sim/demo-download build/bin
	NRV_BUILD=$(CURDIR)/build NRV_NODE_MODULES=$(CURDIR)/build/browser/node_modules sim/board run -- sim/demo-configpost build/bin
	NRV_BUILD=$(CURDIR)/build NRV_BOARD_OUT=$(CURDIR)/build/demo NRV_NODE_MODULES=$(CURDIR)/build/browser/node_modules sim/board run -- sim/demo-configpages build/bin

# The system for one's own browser at http://127.0.0.1:$(PORT)/ until Ctrl-C.
PORT ?= 8080
web: build
	NRV_BUILD=$(CURDIR)/build sim/open-web $(PORT) "$(SCENARIO)"

bench: build
	NRV_BUILD=$(CURDIR)/build sim/board run -- bench/run build

ci:
	$(MAKE) check WERROR=ON
	$(MAKE) check-asan WERROR=ON
	$(MAKE) check-armhf WERROR=ON
	$(MAKE) fuzz-run WERROR=ON

clean:
	rm -rf build build-asan build-armhf build-fuzz
