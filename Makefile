# SPDX-License-Identifier: GPL-3.0-or-later
# Two entry points: `make run` (release build, starts the editor) and
# `make test` (sanitizer build, runs the whole test suite offscreen).
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
RELEASE_DIR := build/release
TEST_DIR := build/test
FUZZ_DIR := build/fuzz
# How long `make fuzz` runs each harness; FUZZ_HARNESSES picks some (all when empty);
# FUZZ_RUNS, when set, also ends a harness after that many executions.
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?=
FUZZ_HARNESSES ?=

.PHONY: run test deps build-release build-test bench preview fuzz install package clean

run: build-release
	./$(RELEASE_DIR)/src/lorvane

test: build-test
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS)

deps:
	@bash scripts/install-deps.sh

build-release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) --target lorvane -j $(JOBS)

build-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DLORVANE_SANITIZE=ON -DLORVANE_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

bench: build-release
	cmake --build $(RELEASE_DIR) --target lorvane_bench -j $(JOBS)
	./$(RELEASE_DIR)/bench/lorvane_bench

# The settings framework's sample description with every element kind, in the options dialog.
preview: build-release
	cmake --build $(RELEASE_DIR) --target xipreview -j $(JOBS)
	./$(RELEASE_DIR)/tools/xipreview/xipreview tools/xipreview/samples/all-kinds.xml

# Builds the libFuzzer harnesses of tests/fuzz with clang and runs each for FUZZ_SECONDS.
fuzz: deps
	@bash scripts/install-deps.sh --fuzz
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DLORVANE_FUZZ=ON -DLORVANE_BUILD_TESTS=OFF -DLORVANE_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) --target fuzz_harnesses -j $(JOBS)
	FUZZ_RUNS=$(FUZZ_RUNS) bash scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_HARNESSES)

# The program, its desktop entry, file types, icons and metainfo, into PREFIX.
install: build-release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

# A Debian package of the release build, its dependencies computed from the program.
package: build-release
	cd $(RELEASE_DIR) && cpack

clean:
	rm -rf build
