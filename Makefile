# Qilaa: one command to run the game, one to test it. Each installs what is missing first.
PRESET ?= $(if $(filter true,$(CI)),ci,default)
JOBS   ?= $(shell nproc)
ARGS   ?=

.PHONY: all deps configure build run test test-sanitize fuzz bench screenshots server cluster test-cluster clean

all: build

deps:
	@scripts/deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	build/bin/qilaa $(ARGS)

server: build
	build/bin/qilaa-server $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# Three servers over PostgreSQL and Redis behind HAProxy, on loopback, until Ctrl-C.
cluster: build
	scripts/cluster run

# The cluster as players meet it: calls across processes, a save burst through a kill -9.
test-cluster: build
	scripts/cluster test build/bin/test_cluster

test-sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# libFuzzer targets (clang; scripts/deps installs it): FUZZ_SECONDS and FUZZ_RUNS bound each.
fuzz:
	@scripts/deps fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	@scripts/fuzz

bench: build
	@for b in build/bin/bench_*; do echo "== $$b"; $$b; done

# The gallery: every scene and dialog as PNGs in build/screenshots/ (phone size, a wide
# window, and a real window, under Xvfb when there is no display).
screenshots: build
	@scripts/deps screenshots
	scripts/screenshots --bin build/bin/qilaa --out build/screenshots

clean:
	rm -rf build
