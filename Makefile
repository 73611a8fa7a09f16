# The two commands: `make run` plays the game, `make test` runs every test.
# Both install missing Debian packages first (tools/ensure-deps.sh).

.PHONY: run test deps build bench format docs web serve-web bench-web

deps:
	@tools/ensure-deps.sh

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release

# Only the game's packages and the game itself: the tests come with `make test`.
run:
	@tools/ensure-deps.sh game
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target umbral
	@build/release/app/umbral play

test: deps
	@tools/run-tests.sh

# The browser build in out/web (tools/web-deps.sh installs and builds what it needs), and a
# server for it on this machine's loopback address.
web: deps
	@tools/build-web.sh

serve-web: web
	@node web/serve.mjs out/web 8080

bench-web: web
	@cd web && npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null
	@node bench/web.mjs out/web

bench: build
	@tools/run-benchmarks.sh

# The component reference, generated from the registrations (a test checks it is current).
docs: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target umbral
	@build/release/app/umbral types --markdown >docs/COMPONENTS.md.tmp
	@mv docs/COMPONENTS.md.tmp docs/COMPONENTS.md

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i
