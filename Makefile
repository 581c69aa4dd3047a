# The two commands of the README, plus the benchmarks.
.PHONY: run test bench build windows

BUILD ?= build

build:
	scripts/bootstrap
	scripts/build $(BUILD)

run:
	scripts/run

test:
	scripts/test

bench:
	scripts/bench

# The Windows layer cross-built with mingw-w64, its tests run under wine.
windows:
	scripts/bootstrap
	scripts/windows
