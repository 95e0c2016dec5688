# Thin front for CMake. The programs build in $(BUILD) with nothing but a C++ compiler, CMake and
# make; the tests, the benchmarks and the fuzz targets each have a build folder of their own and
# first install the Debian packages they need (tools/ensure-packages).
BUILD ?= build
TEST_BUILD ?= build-test
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = $(basename $(notdir $(wildcard fuzz/*.cpp)))
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all run test differential cross bench fuzz install uninstall package clean

# Configures a build folder once: $(call configure,FOLDER,OPTIONS). Later builds only rebuild,
# and CMake reconfigures by itself when CMakeLists.txt changes.
configure = @test -f $(1)/CMakeCache.txt || { mkdir -p $(1) && \
  cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(2) > $(1)/configure.log || \
  { cat $(1)/configure.log; rm -f $(1)/CMakeCache.txt; exit 1; }; }

all:
	$(call configure,$(BUILD),-DCMAKE_TARGET_MESSAGES=OFF)
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory -s

run: all
	@./$(BUILD)/zvalue

test:
	@tools/ensure-packages test
	$(call configure,$(TEST_BUILD),-DZVALUE_TESTS=ON)
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# The arithmetic in binary64 against its exact integer forms on DIFFERENTIAL_COUNT random
# operands per entry point (10^9 unless given), on all cores.
differential:
	@tools/ensure-packages test
	$(call configure,$(TEST_BUILD),-DZVALUE_TESTS=ON)
	cmake --build $(TEST_BUILD) -j $(JOBS) --target real_differential
	./$(TEST_BUILD)/real_differential $(DIFFERENTIAL_COUNT)

# The programs and the self-check for i686, armhf and aarch64 (run through qemu-user), for this
# machine with GCC, clang and the portable integer code: all must print the one checked digest;
# then the screen tests against the aarch64 zvalue (tools/cross-check, folders build-cross/*).
cross:
	@tools/ensure-packages cross test
	@BUILD_TYPE=$(BUILD_TYPE) JOBS=$(JOBS) TEST_BUILD=$(TEST_BUILD) tools/cross-check

bench:
	@tools/ensure-packages bench
	$(call configure,$(BENCH_BUILD),-DZVALUE_BENCH=ON)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target zvalue_bench zvalue zvalue_reference_run
	./$(BENCH_BUILD)/zvalue_bench $(BENCH_ARGS)

# Each target runs FUZZ_SECONDS from its seed corpus; new inputs go to a scratch folder, so the
# committed seeds stay as they are. Any crash or sanitizer report fails the run.
fuzz:
	@tools/ensure-packages fuzz
	$(call configure,$(FUZZ_BUILD),-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DZVALUE_FUZZ=ON)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@set -e; for target in $(FUZZ_TARGETS); do \
	  echo "== $$target for $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target; \
	  ./$(FUZZ_BUILD)/$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target; \
	done

# Uninstall removes the files that install puts there, and the folders that install made once
# they are empty (tools/install-tree says how it knows them). A trailing / on DESTDIR makes no
# difference, and DESTDIR=/ is the same as none.
install: all
	@tools/install-tree install $(BUILD) "$(PREFIX)" "$(DESTDIR)"

uninstall: all
	@tools/install-tree uninstall $(BUILD) "$(PREFIX)" "$(DESTDIR)"

# A Debian package of the programs and their manual pages, in $(BUILD).
package: all
	@tools/ensure-packages package
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/*.deb

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) build-cross
