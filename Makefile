# Thin front for CMake. The programs build in $(BUILD) with nothing but a C++ compiler, CMake and
# make; the tests, the benchmarks and the fuzz targets each have a build folder of their own and
# first install the Debian packages they need (tools/ensure-packages). make help lists the
# targets.
# The build folders, each NAME=DEFAULT, NAME settable on the command line; make clean removes them
# all, and those of tools/cross-check (build-cross/).
build_folders = BUILD=build TEST_BUILD=build-test BENCH_BUILD=build-bench FUZZ_BUILD=build-fuzz \
  PORTABLE_BUILD=build-portable SANITIZE_BUILD=build-sanitize \
  SCREEN_SANITIZE_BUILD=build-sanitize-screen THREAD_SANITIZE_BUILD=build-sanitize-thread \
  PYTHON_SANITIZE_BUILD=build-sanitize-python WEB_BUILD=build-web WINDOWS_BUILD=build-windows \
  PYTHON_BUILD=build-python
$(foreach folder,$(build_folders),$(eval $(subst =, ?= ,$(folder))))
# The system's python3, which the Python package is built for and installed for.
PYTHON ?= $(firstword $(wildcard /usr/bin/python3) python3)
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
WEB_BENCH_RUNS ?= 5
FUZZ_TARGETS = $(basename $(notdir $(wildcard fuzz/*.cpp)))
PREFIX ?= /usr/local
DESTDIR ?=
# The options of $(TEST_BUILD), the same for every target that builds there.
TEST_OPTIONS = -DZVALUE_TESTS=ON \
  -DZVALUE_CSV_SPECTRUM=$(CURDIR)/$(TEST_BUILD)/npm/node_modules/csv-spectrum \
  -DZVALUE_PYTHON=ON -DPython_EXECUTABLE=$(PYTHON)
# The packages and the site carry the time of the last commit, not that of the build, so that
# one commit gives the same bytes wherever and whenever it is built.
package windows-package web: export SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || date +%s)
# The sanitizers' run-time options: every report ends the run, with its stack;
# $(call sanitizer_options,SUFFIX) appends SUFFIX to both, and $(sanitizer_options) is the plain form.
sanitizer_options = ASAN_OPTIONS=detect_leaks=1:halt_on_error=1$(1) \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1$(1)

.PHONY: all run test test-spreadsheet python test-portable test-sanitize test-capi-threads \
  test-table-sanitize test-screen-sanitize test-python-sanitize \
  check-layers differential batch-differential cross windows windows-test windows-package bench fuzz web web-test \
  web-bench npm-package npm-test \
  install uninstall package abi-check abi-record print-version check-manual-pages check-install \
  check-library-examples check-python check-package check-fresh-machine check-reproducible \
  clean help

# Configures a build folder: $(call configure,FOLDER,OPTIONS[,BUILD TYPE]), the build type
# BUILD_TYPE unless one is given. Nothing happens when the folder was configured with the same
# options; other options configure it afresh (tools/configure-build). CMake reconfigures by
# itself when CMakeLists.txt changes.
configure = @tools/configure-build $(1) -DCMAKE_BUILD_TYPE=$(or $(3),$(BUILD_TYPE)) $(2)

# Debian's build flags, where dpkg-buildflags is there: the programs, the library and the Python
# module of $(BUILD) and $(PYTHON_BUILD), which make package packs, build with the flags of a
# Debian package (its hardening among them); the build's own flags come after them.
ifneq ($(shell command -v dpkg-buildflags 2> /dev/null),)
build_flag = $(shell dpkg-buildflags --get $(1))
debian_flags = "-DCMAKE_C_FLAGS=$(call build_flag,CPPFLAGS) $(call build_flag,CFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(call build_flag,CPPFLAGS) $(call build_flag,CXXFLAGS)" \
  $(foreach kind,EXE SHARED MODULE,"-DCMAKE_$(kind)_LINKER_FLAGS=$(call build_flag,LDFLAGS)")
endif
build_configure = $(call configure,$(BUILD),-DCMAKE_TARGET_MESSAGES=OFF $(debian_flags))

# Installs the JavaScript packages of FOLDER/package-lock.json by npm ci into TARGET, again only
# when the lock file changed: $(call npm_install,FOLDER,TARGET). No package's own scripts run,
# nor does puppeteer fetch a browser (the tests use Debian's chromium).
npm_install = @mkdir -p $(2) && \
  if ! cmp -s $(1)/package-lock.json $(2)/package-lock.json || [ ! -d $(2)/node_modules ]; then \
    cp $(1)/package.json $(1)/package-lock.json $(2)/ && \
    cd $(2) && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund; \
  fi

all: ## zvalue and zvalue-table in build/ (what make alone does)
	$(build_configure)
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory -s

# A status other than 0 is said in words (tools/run-zvalue), not reported by make as a failure.
run: all ## builds, then starts zvalue on this terminal and says how it ended
	@tools/run-zvalue ./$(BUILD)/zvalue

# The CSV files of csv-spectrum (tests/table/csv-spectrum/package-lock.json) are installed by npm
# ci in $(TEST_BUILD)/npm, again only when the lock file changed.
test: ## every test in build-test/, through ctest
	@tools/ensure-packages test
	$(call npm_install,tests/table/csv-spectrum,$(TEST_BUILD)/npm)
	$(call configure,$(TEST_BUILD),$(TEST_OPTIONS))
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# zvalue-table --decimal-comma opened by LibreOffice Calc in a Russian locale.
test-spreadsheet: all ## zvalue-table --decimal-comma against LibreOffice Calc
	@tools/ensure-packages spreadsheet
	tests/table/spreadsheet_check.sh $(BUILD)/zvalue-table

# The Python package in $(PYTHON_BUILD)/zvalue (PYTHONPATH=$(PYTHON_BUILD) finds it), configured
# and built in $(PYTHON_BUILD)/cmake.
python_configure = $(call configure,$(PYTHON_BUILD)/cmake,-DZVALUE_PYTHON=ON \
  -DPython_EXECUTABLE=$(PYTHON) -DZVALUE_PYTHON_PACKAGE_DIR=$(CURDIR)/$(PYTHON_BUILD) \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_TARGET_MESSAGES=OFF $(debian_flags))
python: ## the Python package zvalue in build-python/
	@tools/ensure-packages python
	$(python_configure)
	@cmake --build $(PYTHON_BUILD)/cmake -j $(JOBS) --target zvalue_python -- --no-print-directory -s

# The unit tests on the portable paths (no x86 assembly, no __int128), which every other build on
# x86-64 leaves aside.
test-portable: ## the unit tests on the portable paths, in build-portable/
	@tools/ensure-packages test
	$(call configure,$(PORTABLE_BUILD),-DZVALUE_TESTS=ON -DZVALUE_PORTABLE=ON)
	cmake --build $(PORTABLE_BUILD) -j $(JOBS) --target zvalue_tests
	./$(PORTABLE_BUILD)/zvalue_tests --gtest_brief=1

# The unit tests and the C library's under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# Debug build; the library's tests give it what a C caller may, such as any int for an enum.
test-sanitize: ## the unit tests and the C library's under AddressSanitizer and UBSan, in build-sanitize/
	@tools/ensure-packages test
	$(call configure,$(SANITIZE_BUILD),-DZVALUE_TESTS=ON -DZVALUE_SANITIZE=ON,Debug)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target zvalue_tests zvalue_capi_tests
	$(sanitizer_options) ./$(SANITIZE_BUILD)/zvalue_tests --gtest_brief=1
	$(sanitizer_options) ./$(SANITIZE_BUILD)/zvalue_capi_tests --gtest_brief=1

# zvalue-table built with the same sanitizers, through its filter and record tests and those
# of its messages in each language.
test-table-sanitize: ## zvalue-table's tests with it under AddressSanitizer and UBSan
	@tools/ensure-packages test
	$(call configure,$(SANITIZE_BUILD),-DZVALUE_TESTS=ON -DZVALUE_SANITIZE=ON,Debug)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target zvalue-table zvalue_table_tests
	$(sanitizer_options) ZVALUE_TABLE_PROGRAM="$(CURDIR)/$(SANITIZE_BUILD)/zvalue-table" \
	  ./$(SANITIZE_BUILD)/zvalue_table_tests --gtest_brief=1 \
	  --gtest_filter='TableFilter.*:TableRecords.*:TableFixtures.*:TableSession.*:PairLine.*:TableRun.*:TableRow.*:MessagesLanguage.*'

# The C API's tests, threads evaluating at once among them, with the library built under
# ThreadSanitizer; any report fails the run.
test-capi-threads: ## the C API's tests with the library under ThreadSanitizer
	@tools/ensure-packages test
	$(call configure,$(THREAD_SANITIZE_BUILD),-DZVALUE_TESTS=ON -DZVALUE_THREAD_SANITIZE=ON)
	cmake --build $(THREAD_SANITIZE_BUILD) -j $(JOBS) --target zvalue_capi_tests zvalue-table
	TSAN_OPTIONS=halt_on_error=1 ./$(THREAD_SANITIZE_BUILD)/zvalue_capi_tests --gtest_brief=1

# The screen tests against zvalue built with the sanitizers, waiting for keys with pselect (the
# path of systems without ppoll). The program's reports go to files, as its output is the
# screen; any report fails the run.
test-screen-sanitize: ## the screen tests against zvalue under the sanitizers
	@tools/ensure-packages test
	$(call configure,$(SCREEN_SANITIZE_BUILD),-DZVALUE_TESTS=ON -DZVALUE_SANITIZE=ON -DZVALUE_NO_PPOLL=ON,Debug)
	cmake --build $(SCREEN_SANITIZE_BUILD) -j $(JOBS) --target zvalue zvalue_screen_tests
	@reports=$$(mktemp -d); trap 'rm -rf "$$reports"' EXIT; status=0; \
	$(call sanitizer_options,:log_path=$$reports/report) \
	  ZVALUE_PROGRAM="$(CURDIR)/$(SCREEN_SANITIZE_BUILD)/zvalue" \
	  ./$(SCREEN_SANITIZE_BUILD)/zvalue_screen_tests --gtest_brief=1 || status=$$?; \
	if [ -n "$$(ls -A "$$reports")" ]; then cat "$$reports"/* >&2; exit 1; fi; \
	[ $$status = 0 ] && echo "sanitized screen tests: no reports"

# The Python tests against the package's compiled part built with ASan and UBSan (GCC's), with
# the C library and zvalue-table they compare with. The interpreter is not built with ASan, so its
# runtime is preloaded, and the C++ runtime after it, whose throw it must find; the interpreter
# keeps memory to its end by design, so leaks are not looked for. Every local starts filled with
# a pattern of no zero byte, so that a text never written runs into the sanitizer's guard instead
# of reading as whatever the stack held. pytest leaves standard error alone for the reports.
test-python-sanitize: ## the Python tests with the module under AddressSanitizer and UBSan
	@tools/ensure-packages test
	$(call configure,$(PYTHON_SANITIZE_BUILD),-DZVALUE_SANITIZE=ON -DZVALUE_PYTHON=ON \
	  -DPython_EXECUTABLE=$(PYTHON) -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
	  -DCMAKE_CXX_FLAGS=-ftrivial-auto-var-init=pattern -DCMAKE_TARGET_MESSAGES=OFF,Debug)
	cmake --build $(PYTHON_SANITIZE_BUILD) -j $(JOBS) --target zvalue_python zvalue_shared zvalue-table
	cd $(PYTHON_SANITIZE_BUILD) && \
	  LD_PRELOAD="$$(g++ -print-file-name=libasan.so) $$(g++ -print-file-name=libstdc++.so)" \
	  ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  PYTHONPATH=$(CURDIR)/$(PYTHON_SANITIZE_BUILD)/python PYTHONDONTWRITEBYTECODE=1 \
	  ZVALUE_BUILD=$(CURDIR)/$(PYTHON_SANITIZE_BUILD) \
	  ZVALUE_LIBRARY=$(CURDIR)/$(PYTHON_SANITIZE_BUILD)/libzvalue.so \
	  ZVALUE_TABLE_PROGRAM=$(CURDIR)/$(PYTHON_SANITIZE_BUILD)/zvalue-table \
	  ZVALUE_EVALUATION_TABLE=$(CURDIR)/tests/table/evaluation_table.txt \
	  $(PYTHON) -m pytest -q --capture=sys -p no:cacheprovider $(CURDIR)/python/tests

# The layering check: a file that includes a header of a layer its target does not use fails to
# compile, and one that includes a header of a layer it uses compiles; and each target's declared
# uses are just the layers its files include (check_layers in cmake/layers.cmake,
# cmake/check_uses.cmake). Needs nothing but the compiler and CMake; make test runs the same.
check-layers: ## the check that each folder includes only the layers below it, and those it declares
	$(build_configure)
	@cmake --build $(BUILD) --target check_layers -- --no-print-directory -s

# The arithmetic in binary64 against its exact integer forms on DIFFERENTIAL_COUNT random
# operands per entry point (10^9 unless given), on all cores.
differential: ## the arithmetic against its exact forms on DIFFERENTIAL_COUNT operands
	@tools/ensure-packages test
	$(call configure,$(TEST_BUILD),$(TEST_OPTIONS))
	cmake --build $(TEST_BUILD) -j $(JOBS) --target real_differential
	./$(TEST_BUILD)/real_differential $(DIFFERENTIAL_COUNT)

# The batch evaluation against the evaluation of one pair, bit for bit, on
# BATCH_DIFFERENTIAL_COUNT pairs (10^9 unless given) on BATCH_DIFFERENTIAL_THREADS threads (all
# cores unless given).
batch-differential: ## evaluateBatch against evaluateZ on BATCH_DIFFERENTIAL_COUNT pairs
	@tools/ensure-packages test
	$(call configure,$(TEST_BUILD),$(TEST_OPTIONS))
	cmake --build $(TEST_BUILD) -j $(JOBS) --target batch_differential
	./$(TEST_BUILD)/batch_differential $(or $(BATCH_DIFFERENTIAL_COUNT),1000000000) $(BATCH_DIFFERENTIAL_THREADS)

# The programs and the self-check for i686, armhf and aarch64 (run through qemu-user), for this
# machine with GCC, clang and the portable integer code: all must print the one checked digest;
# then the screen tests against the aarch64 zvalue (tools/cross-check, folders build-cross/*).
cross: ## the programs for i686, armhf and aarch64, checked under qemu-user
	@tools/ensure-packages cross test
	@BUILD_TYPE=$(BUILD_TYPE) JOBS=$(JOBS) TEST_BUILD=$(TEST_BUILD) TEST_OPTIONS="$(TEST_OPTIONS)" \
	  tools/cross-check

# The two programs and the self-check for 64-bit Windows, cross-built with MinGW-w64 into
# $(WINDOWS_BUILD); they need no DLL beyond the system's.
windows: ## the Windows programs in build-windows/, with MinGW-w64
	@tools/ensure-packages windows
	$(call configure,$(WINDOWS_BUILD),-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-x86_64-w64-mingw32.cmake)
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target zvalue zvalue-table zvalue_selfcheck -- --no-print-directory -s

# The Windows programs under wine (tools/windows-check): the self-check's digest, zvalue-table's
# rows byte for byte against the native program's, the table tests, the screen tests that wine
# can run against zvalue.exe on a pseudo-terminal, and zvalue.exe in a console window of its own.
windows-test: windows ## the Windows programs' tests under wine
	@tools/ensure-packages test windows-test
	$(call configure,$(TEST_BUILD),$(TEST_OPTIONS))
	cmake --build $(TEST_BUILD) -j $(JOBS) --target zvalue-table zvalue_screen_tests zvalue_table_tests
	@WINDOWS_BUILD=$(WINDOWS_BUILD) TEST_BUILD=$(TEST_BUILD) tools/windows-check

# The two Windows programs, stripped, with the README for Windows users, in
# $(WINDOWS_BUILD)/zvalue-VERSION-windows-x86_64.zip.
windows-package: windows ## the zip for Windows in build-windows/
	@cmake --build $(WINDOWS_BUILD) --target windows_package -- --no-print-directory -s

bench: ## the benchmarks in build-bench/, and runs them
	@tools/ensure-packages bench
	$(call configure,$(BENCH_BUILD),-DZVALUE_BENCH=ON)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target zvalue_bench zvalue zvalue_reference_run \
	  zvalue_capi_bench
	./$(BENCH_BUILD)/zvalue_bench $(BENCH_ARGS)
	./$(BENCH_BUILD)/zvalue_capi_bench $(BENCH_ARGS)

# Each target runs FUZZ_SECONDS from its seed corpus; new inputs go to a scratch folder, so the
# committed seeds stay as they are. Any crash or sanitizer report fails the run.
fuzz: ## each fuzz target in build-fuzz/, run for FUZZ_SECONDS
	@tools/ensure-packages fuzz
	$(call configure,$(FUZZ_BUILD),-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DZVALUE_FUZZ=ON)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@set -e; for target in $(FUZZ_TARGETS); do \
	  echo "== $$target for $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target; \
	  ./$(FUZZ_BUILD)/$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target; \
	done

# The web page in $(WEB_BUILD)/site: the module built for wasm32-wasi with Debian's clang, and the
# JavaScript packages of web/package-lock.json installed by npm ci in $(WEB_BUILD)/npm (again
# only when the lock file changed).
web: ## the web page in build-web/site and its npm module
	@tools/ensure-packages web
	$(call npm_install,web,$(WEB_BUILD)/npm)
	$(call configure,$(WEB_BUILD),-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-wasm32-wasi.cmake \
	  -DZVALUE_NPM_FOLDER=$(CURDIR)/$(WEB_BUILD)/npm,Release)
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The pages in headless Chromium (Debian's, or CHROMIUM), against the native zvalue-table;
# screenshots of both pages in $(WEB_BUILD)/screenshots.
web_environment = ZVALUE_SITE=$(CURDIR)/$(WEB_BUILD)/site \
  ZVALUE_TABLE_PROGRAM=$(CURDIR)/$(BUILD)/zvalue-table \
  ZVALUE_SELFCHECK_MODULE=$(CURDIR)/$(WEB_BUILD)/zvalue_selfcheck_module \
  ZVALUE_BATCH_CHECK_SIMD128=$(CURDIR)/$(WEB_BUILD)/zvalue_batch_check_simd128 \
  ZVALUE_BATCH_CHECK_PLAIN=$(CURDIR)/$(WEB_BUILD)/zvalue_batch_check_plain \
  TEXTDOMAINDIR=$(CURDIR)/$(BUILD)/locale NODE_PATH=$(CURDIR)/$(WEB_BUILD)/npm/node_modules
web-test: web all ## the pages' tests in headless Chromium
	@tools/ensure-packages web-test
	$(web_environment) ZVALUE_SCREENSHOTS=$(CURDIR)/$(WEB_BUILD)/screenshots \
	  node --test --test-concurrency=1 web/test/*.test.mjs

# The pages' speed, which make web-test does not hold them to: Lighthouse's performance score
# and timings of both pages, WEB_BENCH_RUNS (5) runs each and their medians, and the table
# page's time for 100,000 rows beside the native zvalue-table's and for 8 million from a file.
web-bench: web all ## the pages' speed: Lighthouse's scores and timings, the table page's times
	@tools/ensure-packages web-test
	$(web_environment) node bench/web/lighthouse.mjs $(WEB_BENCH_RUNS)
	$(web_environment) node bench/web/table.mjs

# The npm package zvalue in $(WEB_BUILD)/zvalue-VERSION.tgz: its module (npm/zvalue_npm.cpp, built
# with the web page), the scripts, the types, its README and the licence.
npm-package: web ## the npm package zvalue in build-web/
	@cd $(WEB_BUILD)/npm-package && npm pack --pack-destination .. --silent > /dev/null
	@ls $(WEB_BUILD)/zvalue-*.tgz

# The packed package installed from its file into a scratch project ($(WEB_BUILD)/npm-test), with
# only TypeScript and Node's types of npm/test/package-lock.json from the registry: its tests
# against the native zvalue-table and its fixtures, and tsc --noEmit on a typed example, with
# Node's types and without the DOM's (tsconfig.json), and with the DOM's (tsconfig.dom.json).
npm-test: npm-package all ## the npm package's tests in a scratch project
	@rm -rf $(WEB_BUILD)/npm-test && mkdir -p $(WEB_BUILD)/npm-test
	@cp npm/test/package.json npm/test/package-lock.json npm/test/tsconfig*.json npm/test/*.ts \
	  npm/test/*.mjs $(WEB_BUILD)/npm-test/
	cd $(WEB_BUILD)/npm-test && npm ci --no-audit --no-fund --silent && \
	  npm install --offline --no-save --no-audit --no-fund --silent ../zvalue-*.tgz
	cd $(WEB_BUILD)/npm-test && ZVALUE_TABLE_PROGRAM=$(CURDIR)/$(BUILD)/zvalue-table \
	  ZVALUE_EVALUATION_TABLE=$(CURDIR)/tests/table/evaluation_table.txt \
	  ZVALUE_TABLE_FIXTURES=$(CURDIR)/tests/table/fixtures node --test *.test.mjs
	cd $(WEB_BUILD)/npm-test && ./node_modules/.bin/tsc --noEmit -p . && \
	  ./node_modules/.bin/tsc --noEmit -p tsconfig.dom.json && echo "tsc --noEmit: no error"

# Uninstall removes the files that install puts there, and the folders that install made once
# they are empty (tools/install-tree says how it knows them). A trailing / on DESTDIR makes no
# difference, and DESTDIR=/ is the same as none.
# The Python package comes from its own build, and goes where the system's python3 looks for
# PREFIX; PYTHON=no leaves it out.
install_builds = $(BUILD)$(if $(filter no,$(PYTHON)),, $(PYTHON_BUILD)/cmake:python)
install: all $(if $(filter no,$(PYTHON)),,python) ## installs the programs, libzvalue and the Python module in PREFIX
	@tools/install-tree install "$(install_builds)" "$(PREFIX)" "$(DESTDIR)"

uninstall: all $(if $(filter no,$(PYTHON)),,python) ## removes what install put under PREFIX
	@tools/install-tree uninstall "$(install_builds)" "$(PREFIX)" "$(DESTDIR)"

# The Debian packages in $(BUILD): zvalue (the programs and their pages), libzvalue1 (the shared
# library), libzvalue-dev (headers, static library, pkg-config and CMake files, the page) and
# python3-zvalue (the Python package, packed in $(PYTHON_BUILD)/cmake).
package: all python ## the Debian packages in build/
	@tools/ensure-packages package
	rm -f $(BUILD)/*.deb $(PYTHON_BUILD)/cmake/*.deb
	cd $(BUILD) && cpack -G DEB
	cd $(PYTHON_BUILD)/cmake && cpack -G DEB -D CPACK_COMPONENTS_ALL="python;python3-zvalue-documents"
	mv $(PYTHON_BUILD)/cmake/python3-zvalue_*.deb $(BUILD)/
	@tools/finish-packages $(BUILD)
	@ls $(BUILD)/*.deb

# The ABI of libzvalue as abigail records it from the library's debugging information: what it
# exports and every type those functions reach.
ABIDW = abidw --no-corpus-path --no-comp-dir-path --no-show-locs --exported-interfaces-only \
  --headers-dir $(BUILD)/capi-include/zvalue

# The built library against the record in abi/libzvalue.abi: any difference fails, with abidiff's
# report (a removed or changed function or type breaks the ABI and needs a new soname; an added
# function needs a new version node). abi-record writes the record afresh.
abi-check: all ## libzvalue's ABI against abi/libzvalue.abi
	@tools/ensure-packages abi
	@$(ABIDW) $(BUILD)/libzvalue.so > $(BUILD)/libzvalue.abi
	@status=0; abidiff abi/libzvalue.abi $(BUILD)/libzvalue.abi || status=$$?; \
	if [ $$status -ne 0 ]; then \
	  echo "libzvalue's ABI differs from abi/libzvalue.abi (abidiff status $$status);" \
	    "if that is meant, change the soname or the version node, then make abi-record" >&2; \
	  exit 1; \
	fi; echo "libzvalue's ABI is that of abi/libzvalue.abi"

abi-record: all ## writes abi/libzvalue.abi afresh from the built library
	@tools/ensure-packages abi
	$(ABIDW) $(BUILD)/libzvalue.so > abi/libzvalue.abi

# The checks that CI runs beyond the tests, each a script of tools/ that builds what it needs
# with the targets above; each says what it checks at its top.
check-manual-pages: ## every manual page formats without a warning under groff and mandoc
	@tools/ensure-packages lint
	@tools/check-manual-pages

check-install: ## make install and uninstall into a scratch DESTDIR and /usr/local (as root)
	@tools/ensure-packages translations
	@JOBS=$(JOBS) tools/check-install

check-library-examples: ## the examples built against an installed libzvalue, against zvalue-table
	@tools/ensure-packages test
	@JOBS=$(JOBS) tools/check-library-examples

check-python: ## pip install of the tree into a virtual environment, and the Python examples
	@tools/ensure-packages python python-examples
	@JOBS=$(JOBS) tools/check-python

check-package: ## make package, then the packages' files, fields, lintian and programs
	@tools/ensure-packages package
	@JOBS=$(JOBS) tools/check-package

check-fresh-machine: ## make in a clean clone with the tests' libraries hidden (as root)
	@JOBS=$(JOBS) tools/check-fresh-machine

check-reproducible: ## two builds of the commit give the same packages, zip and site
	@JOBS=$(JOBS) tools/check-reproducible

# CMakeLists.txt's project() alone names the version; scripts and CI's steps ask here.
print-version: ## prints the project's version, as the build in build/ has it
	$(build_configure)
	@sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/CMakeCache.txt

clean: ## removes every build folder
	rm -rf $(foreach folder,$(build_folders),$($(firstword $(subst =, ,$(folder))))) build-cross \
	  build-pip

# Each target's line above is its "## " comment; the packages it installs are those its recipe,
# and those of its prerequisites, ask tools/ensure-packages for.
help: ## this list
	@tools/make-help Makefile
