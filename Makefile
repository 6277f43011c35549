# Two commands do all set-up on a fresh Debian 12 machine (as root):
#   make run    install what is missing, build, build the database, start the program
#   make test   the same set-up, then the whole test suite through CTest, and the
#               unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer
#   make package  the same set-up and build, then the Debian package
#               $(BUILD_DIR)/vennali_<version>_amd64.deb (symbols in $(BUILD_DIR)/*.debug)
#   make cache-check  whether a second clone in another folder takes at least
#               90% of its compiles from ccache (scripts/cache-check.sh; slow)

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CORPUS_DIR := $(abspath $(BUILD_DIR))/corpus
PINYIN_DIR := $(abspath $(BUILD_DIR))/pinyin
RUN_DIR := $(abspath $(BUILD_DIR))/run

# Tests that start the real program in a session of its own, and the fuzzers
# (already built with AddressSanitizer), are not repeated in the sanitizer run.
SANITIZE_EXCLUDE := ^(fuzz_|release_|tst_database_faults|tst_no_writes)

.PHONY: run test package deps corpus configure build sanitize-build cache-check

run: build
	cd "$(RUN_DIR)" && ./vennali

test: build sanitize-build
	cd "$(BUILD_DIR)" && ctest --output-on-failure -j $(JOBS)
	cd "$(SANITIZE_DIR)" && ctest --output-on-failure -j $(JOBS) -E '$(SANITIZE_EXCLUDE)'

package: build
	cd "$(BUILD_DIR)" && cpack

deps:
	scripts/install-deps.sh

cache-check: deps
	scripts/cache-check.sh

# The poems, and the phrase table for their pinyin with the two libraries the
# readings are compared with; each pinned, from npm's cache when it has them.
corpus: deps
	scripts/fetch-corpus.sh "$(CORPUS_DIR)"
	scripts/fetch-pinyin-data.sh "$(PINYIN_DIR)"

# True when CMake has written a build system into the folder.
generated = { [ -f "$(1)/Makefile" ] || [ -f "$(1)/build.ninja" ]; }
# Ninja where it is installed (scripts/install-deps.sh installs it): it finds
# a built tree up to date in a tenth of a second, where make takes fifteen,
# which every later build and the package's install step pay. Asked when the
# step runs, since the deps step may just have installed it.
generator = $$(command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

# Each step below is redone by the next call until it has finished: configure
# until CMake has written a build system (a cache alone is what a failed
# configure leaves behind), the build until every target is made.
configure: corpus
	@if ! $(call generated,$(BUILD_DIR)); then \
	  cmake -S . -B "$(BUILD_DIR)" $(generator) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	        -DVENNALI_CORPUS_DIR="$(CORPUS_DIR)/songci" -DVENNALI_PINYIN_DIR="$(PINYIN_DIR)" \
	  || { echo "make: configuring $(BUILD_DIR) failed (CMake's messages above): a missing" \
	            "package shows as a package or file CMake could not find; scripts/install-deps.sh" \
	            "installs them. Then run the same command again." >&2; exit 1; }; \
	fi

build: configure
	@cmake --build "$(BUILD_DIR)" -j $(JOBS) \
	  || { echo "make: building $(BUILD_DIR) failed (the compiler's or songci-builder's messages" \
	            "above). Run the same command again to continue where it stopped." >&2; exit 1; }

# The unit tests built with the sanitizers, reading the database the main
# build made. Nothing is shipped from this tree, so each folder's sources are
# compiled as one file (a unity build), which parses the headers they share
# once; the main tree keeps one object per source, as the package is built.
# Clang compiles it (the set-up installs it for the fuzzers): its precompiled
# header holds the headers' templates instantiated once, and the tree builds
# from an empty cache in 2 min 17 s, where GCC took 5 min 8 s. The main tree keeps
# GCC, Debian's compiler, which the package is built with; so both compilers'
# warnings are seen. The program's own code is optimised a little (-O1, as
# AddressSanitizer's authors advise; the test files stay at -O0): the run
# under the sanitizers takes a fifth less time (the tests that sweep the
# whole collection a third less), some 30 s; from an empty cache the tree
# takes as much longer to build (2 min 39 s against 2 min 7 s), and a later
# build takes its objects from the cache.
sanitize-build: build
	@if ! $(call generated,$(SANITIZE_DIR)); then \
	  cmake -S . -B "$(SANITIZE_DIR)" $(generator) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	        -DVENNALI_SANITIZE=ON \
	        -DCMAKE_CXX_COMPILER=clang++ \
	        -DVENNALI_LAYERS_AS_ONE_FILE=ON -DVENNALI_BUILD_BENCH=OFF -DVENNALI_BUILD_FUZZERS=OFF \
	        -DVENNALI_BUILD_PROGRAM_SESSION_TESTS=OFF -DVENNALI_PINYIN_DIR="$(PINYIN_DIR)" \
	  || { echo "make: configuring $(SANITIZE_DIR) failed (CMake's messages above)." >&2; exit 1; }; \
	fi
	@cmake --build "$(SANITIZE_DIR)" -j $(JOBS) \
	  || { echo "make: building $(SANITIZE_DIR) failed (the compiler's messages above)." \
	            "Run the same command again to continue where it stopped." >&2; exit 1; }
	cp -f "$(RUN_DIR)/songci.idb" "$(SANITIZE_DIR)/run/songci.idb"
