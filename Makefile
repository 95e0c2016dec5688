# Thin front for CMake: make, make run, make test, make bench, make fuzz.
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = $(basename $(notdir $(wildcard fuzz/*.cpp)))

.PHONY: all run test bench fuzz configure clean

all: configure
	cmake --build $(BUILD) -j $(JOBS) --target zvalue

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

run: all
	./$(BUILD)/zvalue

test: configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target zvalue_bench
	./$(BUILD)/zvalue_bench $(BENCH_ARGS)

# Each target runs FUZZ_SECONDS from its seed corpus; new inputs go to a scratch folder, so the
# committed seeds stay as they are. Any crash or sanitizer report fails the run.
fuzz:
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZVALUE_FUZZ=ON -DZVALUE_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@set -e; for target in $(FUZZ_TARGETS); do \
	  echo "== $$target for $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target; \
	  ./$(FUZZ_BUILD)/$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target; \
	done

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
