# Quenla's front door. `make run` plays the animation; `make test` builds and passes every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test run deps bench clean fuzz sanitize windows dist windows-bench deb preview

all: build

deps:
	@bash scripts/install-deps.sh

# Packages first, then configure (once), then build: in that order even under make -j.
# PACKAGE_LISTS names the lists of scripts/packages/ to install; empty installs them all.
PACKAGE_LISTS ?=
build:
	@bash scripts/install-deps.sh $(PACKAGE_LISTS)
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	bash scripts/test.sh $(BUILD)

# Only what the Linux program and a run on a virtual display need.
run: PACKAGE_LISTS = core linux
run: build
	bash scripts/run.sh $(BUILD)

# The Debian package of the Linux install: $(BUILD)/quenla_<version>_<arch>.deb.
deb: build
	bash scripts/deb.sh $(BUILD)

# The README's pictures (docs/), made again by the off-screen renderer.
preview: build
	bash scripts/preview.sh $(BUILD)

bench: build
	bash scripts/bench.sh $(BUILD)

# The picture reader under libFuzzer for FUZZ_SECONDS on FUZZ_JOBS processes; the unit tests and
# whole off-screen runs under AddressSanitizer and UBSan. Each in its own build tree.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz:
	@bash scripts/install-deps.sh
	bash scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_JOBS)

sanitize:
	@bash scripts/install-deps.sh
	bash scripts/sanitize.sh

# The 32-bit Windows program, cross-built with MinGW-w64 into $(WIN32_BUILD) with its pictures
# beside it; `make dist` zips the three files.
WIN32_BUILD ?= build-win32
windows:
	@bash scripts/install-deps.sh
	bash scripts/windows-build.sh $(WIN32_BUILD)

dist: windows
	bash scripts/windows-dist.sh $(WIN32_BUILD)

# A frame on the real window: the Windows program under Wine beside the Linux program.
windows-bench: build windows
	bash scripts/windows-bench.sh $(BUILD) $(WIN32_BUILD)

clean:
	rm -rf $(BUILD)
