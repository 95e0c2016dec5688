# Thin front for CMake: make, make run, make test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all run test configure clean

all: configure
	cmake --build $(BUILD) -j $(JOBS) --target zvalue

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

run: all
	./$(BUILD)/zvalue

test: configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
