#!/usr/bin/env bash
# The browser test: builds out/web (tools/build-web.sh) and plays it in the system's chromium,
# headless, at a phone's screen with touch (tests/web/browser-test.mjs), through playwright-core
# from npm (the version web/package-lock.json pins; never a browser of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build-web.sh
(cd web && npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null)
node tests/web/browser-test.mjs out/web
