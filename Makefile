# SPDX-License-Identifier: GPL-3.0-or-later
# Quorvid: `make run` installs what is missing, builds and starts the program;
# `make test` installs, builds and runs every test under a virtual X server.
BUILD ?= build
XVFB_ARGS = -a -s "-screen 0 800x600x24 -dpi 96"
JOBS ?= $(shell nproc)
# `make install` builds the program alone (no tests) into $(INSTALL_BUILD)
# and installs it under $(DESTDIR)$(PREFIX); `make uninstall` removes the
# same files again.
PREFIX ?= /usr/local
DESTDIR ?=
INSTALL_BUILD ?= build-install

.PHONY: all deps configure build run test test-asan bench fuzz-smoke install-build install uninstall package clean

all: build

deps:
	@./tools/install-deps

# Compiler warnings fail the build when WERROR=ON, as `make test` and
# `make test-asan` set it; when unset, the build folder keeps its choice
# (off in a new one).
WERROR ?=
WERROR_FLAG = $(if $(WERROR),-DQUORVID_WERROR=$(WERROR))

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR_FLAG) > $(BUILD).configure.log 2>&1 \
	  || { cat $(BUILD).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone, not the tests and benchmarks, then the program.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quorvid
	@./tools/run-quorvid $(BUILD)/bin/quorvid

# The printing tests print through a private print queue that
# tools/cups-queue starts for the run and stops after it.
QUEUE = $(CURDIR)/tools/cups-queue run

test: WERROR = ON
test: build
	@cd $(BUILD) && $(QUEUE) xvfb-run $(XVFB_ARGS) ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer into build-asan; any finding fails its test.
# tools/lsan.supp names the leaks that belong to other libraries.
test-asan: deps
	@mkdir -p build-asan && cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVID_SANITIZE=ON -DQUORVID_WERROR=ON > build-asan/configure.log 2>&1 || { cat build-asan/configure.log; exit 1; }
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

install-build:
	@mkdir -p $(INSTALL_BUILD) && cmake -S . -B $(INSTALL_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_TESTING=OFF > $(INSTALL_BUILD)/configure.log 2>&1 || { cat $(INSTALL_BUILD)/configure.log; exit 1; }
	@cmake --build $(INSTALL_BUILD) -j $(JOBS)

install: install-build
	@DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD) --prefix "$(PREFIX)"

# A Debian package of the program alone, built in $(INSTALL_BUILD):
# quorvid_<version>-<revision>_<architecture>.deb there.
package: install-build
	@cd $(INSTALL_BUILD) && cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(INSTALL_BUILD)/quorvid_*.deb

# The files the install rules name are found by installing into a scratch
# folder; each is then removed from $(DESTDIR)$(PREFIX), and so is the
# program's own share/quorvid folder. Shared folders (bin, share/icons, ...)
# stay.
uninstall:
	@test -f $(INSTALL_BUILD)/cmake_install.cmake || { echo "$(INSTALL_BUILD) holds no build: run make install first"; exit 1; }
	@set -e; scratch=$$(mktemp -d); trap 'rm -rf "$$scratch"' EXIT; \
	  DESTDIR="$$scratch" cmake --install $(INSTALL_BUILD) --prefix /prefix > /dev/null; \
	  find "$$scratch/prefix" ! -type d | while IFS= read -r f; do \
	    target="$(DESTDIR)$(PREFIX)/$${f#"$$scratch/prefix/"}"; \
	    if [ -e "$$target" ] || [ -L "$$target" ]; then rm -f "$$target"; echo "Removed: $$target"; fi; \
	  done; \
	  rmdir "$(DESTDIR)$(PREFIX)/share/quorvid" 2>/dev/null || true

clean:
	rm -rf $(BUILD) $(BUILD).configure.log $(INSTALL_BUILD)
