# Quorvid: `make run` installs what is missing, builds and starts the program;
# `make test` installs, builds and runs every test under a virtual X server.
BUILD ?= build
XVFB_ARGS = -a -s "-screen 0 800x600x24 -dpi 96"
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench fuzz-smoke clean

all: build

deps:
	@./tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > $(BUILD).configure.log 2>&1 \
	  || { cat $(BUILD).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./tools/run-quorvid $(BUILD)/bin/quorvid

test: build
	@cd $(BUILD) && xvfb-run $(XVFB_ARGS) ctest --output-on-failure -j $(JOBS)

bench: build
	@./tools/run-benchmarks $(BUILD)

fuzz-smoke: deps
	@./fuzz/smoke

clean:
	rm -rf $(BUILD) $(BUILD).configure.log
