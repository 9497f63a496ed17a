# The two commands of the README: `make test` and `make demo`. Both install what is missing first.
.PHONY: all build deps test demo fuzz bench sheet clean

JOBS ?= $(shell nproc)

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@scripts/build.sh $(JOBS)

test: build
	@scripts/run-tests.sh

demo: build
	@scripts/demo.sh

fuzz: deps
	@scripts/fuzz.sh $(or $(SECONDS),60)

bench: build
	@scripts/bench.sh

# docs/painters.png: every painter in every state.
sheet: build
	@scripts/painter-sheet.sh

clean:
	rm -rf build
