# Valdren: `make test` and `make run` do all set-up on a fresh Debian 12 machine.
BUILD   := build
JOBS    := $(shell nproc)
SCRIPTS := $(CURDIR)/scripts
# Extra options for both CMake configurations (scripts/cold-time.sh passes its
# timers here) and for the suite's ctest (e.g. TEST_ARGS="-E MakeRun").
CMAKE_ARGS :=
TEST_ARGS  :=

.PHONY: all install configure build layers test checks suite run bench fuzz fuzz-build fuzz-test clean

all: build

install:
	@$(SCRIPTS)/install.sh

configure: install
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw64.cmake $(CMAKE_ARGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The layer check takes a fraction of a second: it runs before the build.
layers:
	@$(SCRIPTS)/check-layers.sh

SUITE = $(SCRIPTS)/with-wine.sh $(BUILD) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(TEST_ARGS)

test: layers build fuzz-build checks

# The suite, with the fuzz replay and its minute beside it (run-checks.sh says
# why): the last step of make test, over the builds as they stand.
checks:
	@$(SCRIPTS)/run-checks.sh $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS) $(FUZZ_JOBS) $(SUITE)

# The suite alone over the build as it stands: scripts/cold-time.sh times the
# steps of make test one by one.
suite:
	@$(SUITE)

# ARGS passes options to the game: make run ARGS="-log". The run builds only
# what it uses: Vd.exe and the libraries that ship beside it.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target Vd
	@$(SCRIPTS)/run-game.sh $(BUILD) $(ARGS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@$(SCRIPTS)/with-wine.sh $(BUILD) $(SCRIPTS)/run-benchmarks.sh $(BUILD)

# The parsers of outside data, built natively under the sanitizers and fuzzed
# from their checked-in seeds in tests/fuzz/corpus/<target>. The targets are
# listed once, in tests/fuzz/CMakeLists.txt, which writes them to
# $(FUZZ_BUILD)/fuzz-targets. `make fuzz` runs each for FUZZ_SECONDS; `make test`
# replays every corpus and shares FUZZ_TEST_SECONDS of wall time out over all of
# them, but gives none less than two seconds (libFuzzer's least time limit runs
# that long). FUZZ_JOBS targets run at once, one core each. A failing input is
# written to $(FUZZ_BUILD)/crashes.
FUZZ_BUILD        := build-fuzz
FUZZ_SECONDS      := 60
FUZZ_TEST_SECONDS := 60
FUZZ_JOBS         := $(JOBS)

fuzz-build: install
	@test -f $(FUZZ_BUILD)/build.ninja || CC=clang-14 CXX=clang++-14 cmake -S tests/fuzz -B $(FUZZ_BUILD) -G Ninja $(CMAKE_ARGS)
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@$(SCRIPTS)/run-fuzz.sh $(FUZZ_BUILD) each $(FUZZ_SECONDS) $(FUZZ_JOBS)

fuzz-test: fuzz-build
	@$(SCRIPTS)/run-fuzz.sh $(FUZZ_BUILD) total $(FUZZ_TEST_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
