# Quorvid: `make run` installs what is missing, builds and starts the program;
# `make test` installs, builds and runs every test under a virtual X server.
BUILD ?= build
XVFB_ARGS = -a -s "-screen 0 800x600x24 -dpi 96"
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-asan bench fuzz-smoke clean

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

# The printing tests print through a private print queue that
# tools/cups-queue starts for the run and stops after it.
QUEUE = $(CURDIR)/tools/cups-queue run

test: build
	@cd $(BUILD) && $(QUEUE) xvfb-run $(XVFB_ARGS) ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer into build-asan; any finding fails its test.
# tools/lsan.supp names the leaks that belong to other libraries.
test-asan: deps
	@mkdir -p build-asan && cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVID_SANITIZE=ON > build-asan/configure.log 2>&1 || { cat build-asan/configure.log; exit 1; }
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && \
	  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(QUEUE) xvfb-run $(XVFB_ARGS) ctest --output-on-failure -j $(JOBS)

bench: build
	@./tools/run-benchmarks $(BUILD)

fuzz-smoke: deps
	@./fuzz/smoke

clean:
	rm -rf $(BUILD) $(BUILD).configure.log
