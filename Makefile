# Valdren: `make test` and `make run` do all set-up on a fresh Debian 12 machine.
BUILD   := build
JOBS    := $(shell nproc)
SCRIPTS := $(CURDIR)/scripts

.PHONY: all install configure build layers test run bench clean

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

clean:
	rm -rf $(BUILD)
