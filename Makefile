# Quenla's front door. `make run` plays the animation; `make test` builds and passes every test.
# Each build tree is described once, in CMakePresets.json: native (build/), windows
# (build-win32/), sanitize (build-asan/), fuzz (build-fuzz/), arm64 (build-arm64/) and web
# (build-web/).
BUILD := build
WIN32_BUILD := build-win32
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
# One test more than the cores: part of a test's time goes to waiting on its display, its Wine
# server or its browser, and the one more keeps the cores busy meanwhile.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))
export CTEST_PARALLEL_LEVEL := $(TEST_JOBS)

.PHONY: all build program test run deps bench picture-bench clean fuzz sanitize windows dist windows-bench deb preview

all: build

# Each target installs the lists of scripts/packages/ it needs, its PACKAGE_LISTS, as its recipe's
# first step: `make build` no Wine and no cross compiler, `make windows` no FLTK. No list named
# (`make deps`, `make test`) installs them all.
PACKAGE_LISTS ?=
INSTALL_DEPS = @bash scripts/install-deps.sh $(PACKAGE_LISTS)
deps:
	$(INSTALL_DEPS)

build: PACKAGE_LISTS = core linux
build:
	$(INSTALL_DEPS)
	cmake --preset native $(CMAKE_FLAGS)
	cmake --build --preset native

# The same tree, but only the program and what a run and the package take from it (the display
# probe of a run on a virtual display, the compressed changelog): `make run` and `make deb` build
# no test and no benchmark. The configure is build's, which looks for the tests' packages too.
PROGRAM_TARGETS := quenla quenla_compressed_docs x11_probe
program: PACKAGE_LISTS = core linux
program:
	$(INSTALL_DEPS)
	cmake --preset native $(CMAKE_FLAGS)
	cmake --build --preset native --target $(PROGRAM_TARGETS)

# Every tree on its own, one after the other: each configures, builds and runs its tests. The
# fuzzing tree fuzzes for the minute of processor time `make fuzz` gives, on two processes.
test: PACKAGE_LISTS =
test: FUZZ_SECONDS = 30
test: FUZZ_JOBS = 2
test:
	$(INSTALL_DEPS)
	cmake --workflow --preset native
	cmake --workflow --preset windows
	cmake --workflow --preset sanitize
	cmake --preset fuzz -DQUENLA_FUZZ_SECONDS=$(FUZZ_SECONDS) -DQUENLA_FUZZ_JOBS=$(FUZZ_JOBS)
	cmake --workflow --preset fuzz
	cmake --workflow --preset arm64
	NODE_PATH=$(WEB_NODE_PATH) cmake --workflow --preset web

# Only what the Linux program and a run on a virtual display need: build's lists.
run: program
	bash scripts/run.sh $(BUILD)

# The Debian package of the Linux install: $(BUILD)/quenla_<version>_<arch>.deb.
deb: PACKAGE_LISTS = package
deb: program
	$(INSTALL_DEPS)
	bash scripts/deb.sh $(BUILD)

# The README's pictures (docs/) made again: the real window under openbox, a whole run by the
# off-screen renderer, and the page in headless Chromium after a run.
preview: build web
	bash scripts/preview.sh $(BUILD) $(WEB_SITE)

bench: build
	bash scripts/bench.sh $(BUILD)

# Whole runs with hostile pictures of at most 1 MB against the bundled ones (a few minutes).
picture-bench: build
	bash scripts/picture-bench.sh $(BUILD)

# The picture reader under libFuzzer for FUZZ_SECONDS on FUZZ_JOBS processes; the unit tests and
# whole off-screen runs under AddressSanitizer and UBSan.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz: PACKAGE_LISTS = core hardening
fuzz:
	$(INSTALL_DEPS)
	cmake --preset fuzz -DQUENLA_FUZZ_SECONDS=$(FUZZ_SECONDS) -DQUENLA_FUZZ_JOBS=$(FUZZ_JOBS)
	cmake --build --preset fuzz
	ctest --preset fuzz

sanitize: PACKAGE_LISTS = core hardening sanitize
sanitize:
	$(INSTALL_DEPS)
	cmake --workflow --preset sanitize

# The 32-bit Windows program, cross-built with MinGW-w64 with its pictures beside it; `make
# dist` packs it with its pictures, LICENSE.txt and README.txt into one versioned zip.
windows: PACKAGE_LISTS = core windows
windows:
	$(INSTALL_DEPS)
	cmake --preset windows
	cmake --build --preset windows

# Beside each, its package manager's manifest: Scoop's for the zip ($(WIN32_BUILD)/scoop/), winget's
# for the installer ($(WIN32_BUILD)/winget/), with the address of the file under RELEASE_URL, the
# https:// folder it is published in (a placeholder without it). SIGN_CERT and SIGN_KEY, a
# certificate and its key, sign the programs (scripts/windows-sign.sh: SIGN_PASSWORD_FILE an
# encrypted key's password, SIGN_TIMESTAMP_URL a time-stamping server).
RELEASE_URL ?=
SIGN_CERT ?=
SIGN_KEY ?=
SIGN_PASSWORD_FILE ?=
SIGN_TIMESTAMP_URL ?=
WINDOWS_PACKAGE_ENV = RELEASE_URL='$(RELEASE_URL)' SIGN_CERT='$(SIGN_CERT)' SIGN_KEY='$(SIGN_KEY)' \
  SIGN_PASSWORD_FILE='$(SIGN_PASSWORD_FILE)' SIGN_TIMESTAMP_URL='$(SIGN_TIMESTAMP_URL)'
dist: windows
	$(WINDOWS_PACKAGE_ENV) bash scripts/windows-dist.sh $(WIN32_BUILD)

# The Windows installer (NSIS), per machine, with a Start-menu shortcut and an uninstaller:
# $(WIN32_BUILD)/quenla-<version>-setup.exe.
.PHONY: installer
installer: windows
	$(WINDOWS_PACKAGE_ENV) bash scripts/windows-installer.sh $(WIN32_BUILD)

# A frame on the real window: the Windows program under Wine against the least a Win32 frame
# can do, the two taking turns on one CPU.
windows-bench: windows
	bash scripts/windows-bench.sh $(WIN32_BUILD)

# A whole run of the page in headless Chromium against the Linux program's, in turns, and the
# page's yields, ready time and gzipped size, each against its goal.
.PHONY: web-bench
web-bench: PACKAGE_LISTS = web
web-bench: web build
	$(INSTALL_DEPS)
	bash scripts/web-bench.sh $(WEB_SITE) $(BUILD)

# The Linux program for 64-bit ARM, cross-built into build-arm64/ (its tests run under qemu);
# `make deb-arm64` packs it as build-arm64/quenla_<version>_arm64.deb.
.PHONY: arm64 deb-arm64
arm64: PACKAGE_LISTS = core arm64
arm64:
	$(INSTALL_DEPS)
	cmake --preset arm64
	cmake --build --preset arm64

deb-arm64: PACKAGE_LISTS = package
deb-arm64: arm64
	$(INSTALL_DEPS)
	bash scripts/deb.sh build-arm64

# `make test` on a new machine: in a fresh Debian root, once, and beside it the commands too long
# for `make test` (the installer, the ARM64 program, the page, the whole native tree from build's
# lists), each in a fresh root of its own
# (tests/fresh/fresh_root.py; `make test` runs `make run` and `make deb` so). A command more is
# its name here and its entry in fresh_root.py's COMMANDS. Long: everything from nothing.
.PHONY: fresh-test
FRESH_TEST_COMMANDS := test installer arm64 web build
fresh-test: PACKAGE_LISTS = fresh
fresh-test:
	$(INSTALL_DEPS)
	JOBS=$(JOBS) /usr/bin/python3 tests/fresh/fresh_root.py all $(BUILD)/fresh-test . \
	  $(FRESH_TEST_COMMANDS)

# Every build tree a preset names.
TREES := $(shell sed -n 's|.*"binaryDir": *"$${sourceDir}/\([^"/]*\)".*|\1|p' CMakePresets.json)
clean:
	rm -rf $(TREES)

# The page in a browser, built by Emscripten in $(WEB_BUILD)/ into $(WEB_SITE)/: index.html,
# quenla.js and quenla.wasm, the pictures, icons, manifest and service worker, alone in a static
# folder any web server can host as it is. emcc runs its optimiser's scripts from Debian's node
# modules. `make serve` serves that folder alone on $(SERVE_ADDRESS):$(SERVE_PORT) (make serve
# SERVE_ADDRESS=0.0.0.0 SERVE_PORT=8080: every address of the machine, another port).
.PHONY: web serve
WEB_BUILD := build-web
WEB_SITE := $(WEB_BUILD)/site
WEB_NODE_PATH := /usr/share/nodejs
SERVE_ADDRESS ?= 127.0.0.1
SERVE_PORT ?= 8000
web: PACKAGE_LISTS = web
web:
	$(INSTALL_DEPS)
	NODE_PATH=$(WEB_NODE_PATH) cmake --preset web $(CMAKE_FLAGS)
	NODE_PATH=$(WEB_NODE_PATH) cmake --build --preset web

serve: web
	@echo "Quenla in a browser: http://$(SERVE_ADDRESS):$(SERVE_PORT)/"
	/usr/bin/python3 -m http.server --bind $(SERVE_ADDRESS) --directory $(WEB_SITE) $(SERVE_PORT)
