# The two commands: `make run` plays the game, `make test` runs every test.
# Both install missing Debian packages first (tools/ensure-deps.sh).

.PHONY: run test deps build bench format

deps:
	@tools/ensure-deps.sh

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release

run: build
	@build/release/app/umbral play

test: deps
	@tools/run-tests.sh

bench: build
	@tools/run-benchmarks.sh

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i
