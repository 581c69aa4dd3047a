# The two commands of the README, plus the benchmarks.
.PHONY: run test bench build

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
