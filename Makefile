# Zephro: `make run` starts the reference service and the desktop client,
# `make test` runs every suite. Both install what is missing first.
SHELL := /bin/bash

.PHONY: run test build bench deps package

deps:
	@scripts/install-deps

build: deps
	@scripts/build

test: build
	@scripts/test

run: build
	@scripts/run

bench: build
	@scripts/bench

# Release packages (not part of `make test`): see scripts/package.
package: build
	@scripts/package
