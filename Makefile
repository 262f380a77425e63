# Mottlex: every target installs the Debian packages that are missing,
# configures CMake in build/ and builds before doing its own work.

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench fuzz screenshot install-python clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the window in build/sample/, where the sample image xxx.bmp waits
# for the first Execute.
run: build
	@bash scripts/run.sh $(BUILD)

test: build
	@bash scripts/test.sh $(BUILD)

bench: build
	@bash scripts/bench.sh $(BUILD)

fuzz: deps
	@bash scripts/fuzz.sh

screenshot: build
	@bash scripts/screenshot.sh $(BUILD)

# Installs the Python package mottlex where Debian's /usr/bin/python3 finds
# it (/usr/local/lib/python3.11/dist-packages; sudo when not root).
install-python: build
	@$(if $(filter 0,$(shell id -u)),,sudo) cmake --install $(BUILD) --component python

clean:
	rm -rf build build-*
