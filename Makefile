# Quenla's front door. `make run` plays the animation; `make test` builds and passes every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test run deps bench clean

all: build

deps:
	@bash scripts/install-deps.sh

# Packages first, then configure (once), then build: in that order even under make -j.
build:
	@bash scripts/install-deps.sh
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	bash scripts/test.sh $(BUILD)

run: build
	bash scripts/run.sh $(BUILD)

bench: build
	bash scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
