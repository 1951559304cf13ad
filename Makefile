# Front door. `make run` and `make test` do all set-up on a fresh Debian
# machine (scripts/bootstrap installs what is missing).
B      := build
JOBS   ?= $(shell nproc)
CMAKE_GEN ?=
NATIVE := $(B)/native
NATIVE_SAN := $(B)/native-san
WIN64  := $(B)/win64
WIN32  := $(B)/win32
DIST   := $(B)/dist
# One Wine prefix per build folder, so two build folders never share (and
# stop) each other's wineserver.
export WINEPREFIX := $(abspath $(B))/wineprefix

.PHONY: all bootstrap configure build run run-setup test dist bench fuzz demo-update clean

all: build

bootstrap:
	@scripts/bootstrap

$(NATIVE)/CMakeCache.txt:
	cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
# The host tree again, built by clang with the address and undefined
# behaviour sanitizers: the native unit tests under them, and the fuzz targets.
$(NATIVE_SAN)/CMakeCache.txt:
	cmake -S . -B $(NATIVE_SAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
$(WIN64)/CMakeCache.txt:
	cmake -S . -B $(WIN64) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake \
	  -DKV_PACK=$(abspath $(NATIVE))/bin/pack
$(WIN32)/CMakeCache.txt:
	cmake -S . -B $(WIN32) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686.cmake \
	  -DKV_PACK=$(abspath $(NATIVE))/bin/pack \
	  -DKV_WIN64_DIR=$(abspath $(WIN64))

configure: bootstrap $(NATIVE)/CMakeCache.txt $(NATIVE_SAN)/CMakeCache.txt $(WIN64)/CMakeCache.txt \
  $(WIN32)/CMakeCache.txt

build: configure
	cmake --build $(NATIVE) -j$(JOBS)
	cmake --build $(NATIVE_SAN) -j$(JOBS)
	cmake --build $(WIN64) -j$(JOBS)
	cmake --build $(WIN32) -j$(JOBS)

# The calculator (x86_64 build) on the user's display; with no display, under
# Xvfb with a screenshot in build/screenshots/run.png.
run: build
	@scripts/run-calculator $(WIN64)/bin/kolvar.exe $(B)/screenshots/run.png

test: build
	@scripts/run-tests $(NATIVE) $(NATIVE_SAN) $(WIN64) $(WIN32)

# The calculator's installer (x86_64 build) under Wine on the user's display;
# with no display, a silent install under Xvfb.
run-setup: build
	@if [ -n "$$DISPLAY" ]; then KV_USE_DISPLAY=1 scripts/with-wine scripts/wine-run $(WIN64)/bin/setup-kolvar.exe; \
	else scripts/with-wine scripts/wine-run $(WIN64)/bin/setup-kolvar.exe /hide; echo "silent install ended with exit code $$?"; fi

# Every fuzz target for FUZZ_SECONDS each (one after the other), each over
# its seeds and the corpus it keeps in build/native-san/fuzz/NAME; prints the
# executions and findings per target. FUZZ_TARGETS="a b" runs only those.
FUZZ_SECONDS ?= 60
fuzz: bootstrap $(NATIVE_SAN)/CMakeCache.txt
	cmake --build $(NATIVE_SAN) -j$(JOBS) --target fuzz_targets
	@scripts/run-fuzz $(NATIVE_SAN) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Benchmarks: they print figures and check nothing.
bench: build
	@tools/pack/run-bench $(NATIVE)
	@tools/bench/extract-bench $(B)
	@tools/bench/setup-bench $(B)
	@tools/bench/install-bench $(B)
	@tools/bench/download-bench $(B)
	@tools/bench/idle-bench $(B)

# The update as a user sees it (x86_64 build): release 1 installed and
# running, release 2 published on a local nginx, the agent updating it; under
# Xvfb the steps are saved in build/screenshots/update-*.png.
demo-update: build
	@scripts/demo-update $(B)

# The release folder: the i686 deliverables.
dist: build
	@rm -rf $(DIST) && mkdir -p $(DIST)
	@for f in kolvar.exe stub.exe Engine.exe setup-kolvar.exe; do cp $(WIN32)/bin/$$f $(DIST)/; done
	@for f in example.ini help.chm; do [ -f $(WIN32)/bin/$$f ] && cp $(WIN32)/bin/$$f $(DIST)/ || true; done
	@echo "release folder: $(DIST)"
	@for f in $(DIST)/*; do printf '  %-22s %8d bytes\n' "$$(basename $$f)" "$$(stat -c %s $$f)"; done
	@cmake -DFILE=$(DIST)/stub.exe \
	  -DBUDGET=$$(sed -n 's/^KV_STUB_SIZE_BUDGET:STRING=//p' $(WIN32)/CMakeCache.txt) \
	  -P cmake/SizeBudget.cmake

clean:
	rm -rf $(NATIVE) $(NATIVE_SAN) $(WIN64) $(WIN32) $(DIST)
