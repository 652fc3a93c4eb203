# make check   install what is missing, build, run every test
# make demo    the same set-up, then the system on a simulated board (builds
#              the programs alone: make programs)
# make web     the system for one's own browser on the host's loopback (PORT=8080)
# make bench   the benchmarks (builds the programs and the benchmarks)
# make fuzz    the fuzz targets (clang, libFuzzer) in build-fuzz
# make fuzz-run  every fuzz target for FUZZ_SECONDS, FUZZ_JOBS at once, the whole run within FUZZ_BUDGET seconds
# make ci      what CI runs: check with warnings as errors, the sanitizer
#              build's tests (but the browser scenarios), the board (armhf)
#              build's tests under qemu and the fuzz targets; ends with each
#              stage's time and its three longest tests
JOBS ?= $(shell nproc)
# Tests at once: the board scenarios mostly wait on their daemons' ticks, so
# more of them than jobs keep the cores busy (the qemu-user tests do not wait).
TEST_JOBS ?= $(shell expr $(JOBS) \* 4)
WERROR ?= OFF
DEBUG_INFO ?= ON
# UNITY=ON: the system's libraries compiled eight files at once (NRV_UNITY).
UNITY ?= OFF
CMAKE_FLAGS = --no-warn-unused-cli -G Ninja -DNRV_WERROR=$(WERROR) -DNRV_DEBUG_INFO=$(DEBUG_INFO) -DNRV_UNITY=$(UNITY)

FUZZ_SECONDS ?= 40
FUZZ_JOBS ?= $(JOBS)
# The fuzz run's wall time in seconds, whatever the cores: fewer seconds per target on fewer cores.
FUZZ_BUDGET ?= 300

.PHONY: all bootstrap configure build programs check build-asan check-asan build-armhf check-armhf fuzz fuzz-run demo web bench ci ci-stages clean

all: build

bootstrap:
	scripts/bootstrap

configure: bootstrap
	cmake -S . -B build $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# BUILD_TARGETS: some targets only (make ci builds no unit tests here).
build: configure
	cmake --build build -j $(JOBS) $(if $(BUILD_TARGETS),--target $(BUILD_TARGETS))

# The programs, CGI programs, simulators and board files: what the demo runs.
programs: configure
	cmake --build build -j $(JOBS) --target programs

# A scenario that timed out once on a loaded machine runs once more; a fault
# fails both runs, and both outputs are printed; make ci ends with the list
# of the tests that needed the second run (scripts/second-tries).
TEST_REPEAT = --repeat until-pass:2

# CHECK_TESTS: a ctest selection (make ci runs some of the tests here).
# BUILT=1: the build is made already (make ci builds in a stage of its own):
# the tests start without cmake's configure step again.
check: $(if $(BUILT),,build)
	cd build && ctest --output-on-failure $(TEST_REPEAT) -j $(TEST_JOBS) $(CHECK_TESTS)

# The browser scenarios drive the same page programs as the other web
# scenarios, through a browser the sanitizers do not see: they run in the
# plain build only (Chromium beside the sanitized programs doubles the
# stage on two cores).
# clang++ builds it in half the time g++ takes (the tests run as fast). A
# build-asan of g++ goes first: cmake would start its cache afresh for the
# new compiler and drop the options given with it, the sanitizers too.
build-asan:
	scripts/bootstrap clang
	grep -qs '^CMAKE_CXX_COMPILER:.*clang++$$' build-asan/CMakeCache.txt || rm -rf build-asan
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DNRV_SANITIZE=ON -DNRV_BENCH=OFF >/dev/null
	cmake --build build-asan -j $(JOBS)

check-asan: $(if $(BUILT),,build-asan)
	cd build-asan && ctest --output-on-failure $(TEST_REPEAT) -j $(TEST_JOBS) -LE browser

# qemu-user 7.2 crashes on SEM_UNDO semaphore operations, so only the tests
# that need no board are built and run under it; it also does not deliver a
# file-size limit the way the kernel does, which the full-disk case of the
# record files uses.
# Left out under qemu-user: a failed write needs a real file system; a second
# thread of the test program dies under the emulator (one thread passes the same stores).
build-armhf:
	scripts/bootstrap armhf
	cmake -S . -B build-armhf $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/armhf.cmake -DNRV_BOARD_TESTS=OFF >/dev/null
	cmake --build build-armhf -j $(JOBS)

check-armhf: $(if $(BUILT),,build-armhf)
	cd build-armhf && GTEST_FILTER=-RecordFile.FailedWriteLeavesOldFileWhole:ConfigApply.CoolingSettingsStoredInOrder \
	  ctest --output-on-failure -j $(JOBS) -LE board

# Every target instrumented for libFuzzer, ASan and UBSan; the normal builds
# never build fuzz/.
fuzz:
	scripts/bootstrap clang
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DNRV_FUZZ=ON -DNRV_TESTS=OFF -DNRV_BENCH=OFF >/dev/null
	cmake --build build-fuzz --target fuzz -j $(JOBS)

fuzz-run: $(if $(BUILT),,fuzz)
	scripts/fuzz-run build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_BUDGET)

demo: programs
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
web: programs
	NRV_BUILD=$(CURDIR)/build sim/open-web $(PORT) "$(SCENARIO)"

bench: configure
	cmake --build build -j $(JOBS) --target programs benchmarks
	bench/run build

# The builds that only run their tests go without debug information (the
# sanitizers' and the fuzz targets' with line tables). Each test runs once, where it tells most:
# the sanitizer build runs every one but the browser scenarios; the plain
# build the browser scenarios, the valgrind run, which only it has, and the
# range sweeps in full (the sanitizer build posts a sample of their rows), so
# it builds the programs, the benchmarks and that test's program, not the
# unit tests (the armhf build runs those, the code they test optimised). The fuzz run
# is a short one (each target 10 s). The run ends with each stage's time and
# its three longest tests, and the tests that passed only at their second
# try (TEST_REPEAT), from each stage's ctest log: also when a stage failed.
CI_TIMES = build/ci-stages
CI_PLAIN = WERROR=ON DEBUG_INFO=OFF BUILD_TARGETS="programs benchmarks snmp_traps_test"
# The sanitizer and fuzz builds, which only test, as a unity build: 20 s
# less each on two cores. The board's (armhf) build is the product: one
# object per file, so that a program takes only the files it uses (as one
# unity object nrvlogin would carry the configuration pages' segment image),
# and the check that each file compiles on its own.
CI_TESTED = WERROR=ON DEBUG_INFO=OFF UNITY=ON
ci:
	rm -f $(CI_TIMES)
	$(MAKE) ci-stages || { scripts/ci-report $(CI_TIMES); exit 1; }
	scripts/ci-report $(CI_TIMES)

ci-stages:
	scripts/ci-stage $(CI_TIMES) - "plain build" $(MAKE) build $(CI_PLAIN)
	scripts/ci-stage $(CI_TIMES) build "plain tests" $(MAKE) check BUILT=1 CHECK_TESTS="-L 'browser|valgrind|sweep'"
	scripts/ci-stage $(CI_TIMES) - "sanitizer build" $(MAKE) build-asan $(CI_TESTED)
	scripts/ci-stage $(CI_TIMES) build-asan "sanitizer tests" $(MAKE) check-asan BUILT=1
	scripts/ci-stage $(CI_TIMES) - "armhf build" $(MAKE) build-armhf WERROR=ON DEBUG_INFO=OFF
	scripts/ci-stage $(CI_TIMES) build-armhf "armhf tests" $(MAKE) check-armhf BUILT=1
	scripts/ci-stage $(CI_TIMES) - "fuzz build" $(MAKE) fuzz $(CI_TESTED)
	scripts/ci-stage $(CI_TIMES) - "fuzz run" $(MAKE) fuzz-run BUILT=1 FUZZ_BUDGET=120

clean:
	rm -rf build build-asan build-armhf build-fuzz
