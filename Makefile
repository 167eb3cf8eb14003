# make run  - install what is missing, build the game alone (optimised, assertions on, no
#             tests), write the demo data set, start dunmere2 on it
# make soak - the long soak test with its figures (SOAK_STEPS, SOAK_GAMES)
# make test - install what is missing, build once with clang and the sanitizers, run every
#             test headless and every fuzz target briefly (same objects, same build; each
#             fuzz target is a ctest entry, fuzz.<name>)
JOBS ?= $(shell nproc)
DEMO_DIR ?= $(CURDIR)/build/demo-data
# Switches for dunmere2, e.g. ARGS=-G1 for a window.
ARGS ?=

.PHONY: all deps build game run test fuzz bench soak clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

# What a player needs and nothing more: the two programs and the demo
# generator, optimised, with every assertion still checked.
game: deps
	cmake --preset play >/dev/null
	cmake --build --preset play -j $(JOBS)

run: game
	build/play/demo/dunmere_demo "$(DEMO_DIR)"
	cd "$(DEMO_DIR)" && $(CURDIR)/build/play/src/dunmere2 $(ARGS)

test: deps
	@scripts/check-layers
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --preset asan -j $(JOBS)

# Every fuzz target runs briefly over its seed corpus.
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	@JOBS=$(JOBS) scripts/run-fuzzers build/asan/fuzz

# The long soak: the skirmish with the computer under the sanitizers, table use
# and resident memory printed every 1000 steps, then games in a row.
SOAK_STEPS ?= 200000
SOAK_GAMES ?= 20
soak: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target test_shell
	cd build/asan/tests && DUNMERE_SOAK_STEPS=$(SOAK_STEPS) DUNMERE_SOAK_GAMES=$(SOAK_GAMES) \
	  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./test_shell --gtest_filter='Soak.*'

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
