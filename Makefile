# Valdren: `make test` and `make run` do all set-up on a fresh Debian 12 machine.
BUILD   := build
JOBS    := $(shell nproc)
SCRIPTS := $(CURDIR)/scripts

.PHONY: all install configure build layers test run bench fuzz clean

all: build

install:
	@$(SCRIPTS)/install.sh

configure: install
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw64.cmake

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The layer check takes a fraction of a second: it runs before the build.
layers:
	@$(SCRIPTS)/check-layers.sh

test: layers build
	@$(SCRIPTS)/with-wine.sh $(BUILD) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# ARGS passes options to the game: make run ARGS="-log".
run: build
	@$(SCRIPTS)/run-game.sh $(BUILD) $(ARGS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@$(SCRIPTS)/with-wine.sh $(BUILD) $(SCRIPTS)/run-benchmarks.sh $(BUILD)

# The parsers of outside data, built natively under the sanitizers and fuzzed
# FUZZ_SECONDS each from their checked-in seeds. New inputs the fuzzer keeps
# go to the build folder, not to the checked-in corpus; a failing input is
# written to $(FUZZ_BUILD)/crashes.
FUZZ_BUILD   := build-fuzz
FUZZ_SECONDS := 60
FUZZ_TARGETS := CmpDecodeFuzz Base64Fuzz BitStreamFuzz TokenFuzz

fuzz: install
	@test -f $(FUZZ_BUILD)/build.ninja || CC=clang-14 CXX=clang++-14 cmake -S tests/fuzz -B $(FUZZ_BUILD) -G Ninja
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@mkdir -p $(FUZZ_BUILD)/crashes
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
		echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
		$(FUZZ_BUILD)/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- \
			$(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
