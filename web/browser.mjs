// The game in the system's chromium, headless with software GL, as a phone shows it: what the
// browser test (tests/web/) and the benchmark (bench/web.mjs) drive. Never a browser of
// playwright's own: UMBRAL_CHROMIUM names one, else chromium on PATH.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

import { serve } from './serve.mjs';

export const phone = { width: 844, height: 390 };  // held sideways, CSS pixels
export const desktop = { width: 1280, height: 720 };

function findChromium() {
  if (process.env.UMBRAL_CHROMIUM) return process.env.UMBRAL_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('no chromium on PATH (tools/ensure-deps.sh installs it)');
  }
}

// Serves `dir` and starts the browser on a fresh profile with a phone's touch screen, or with a
// desktop's mouse and keyboard. close() ends both and removes the profile.
export async function openBrowser(dir, { touch = true, deviceScaleFactor = 1 } = {}) {
  const server = await serve(dir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'umbral-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: touch ? phone : desktop, deviceScaleFactor, isMobile: touch, hasTouch: touch,
  });
  return {
    context,
    url: `http://127.0.0.1:${server.address().port}/`,
    async close() {
      await context.close();
      server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Loads the game into `page` and waits for its first frame (or the page's word that it cannot
// run). Returns the page's own figures: milliseconds from navigation to its script, and to the
// first frame; failed with the page's message.
export async function loadGame(page, url, timeout = 90_000) {
  await page.goto(url);
  await page.waitForFunction(() => window.umbral && (umbral.firstFrameAt > 0 || umbral.failed),
    null, { timeout });
  return page.evaluate(() => ({
    failed: umbral.failed ? document.getElementById('status').textContent : '',
    device: umbral.device,
    scriptAt: umbral.startedAt,
    firstFrameAt: umbral.firstFrameAt,
  }));
}

// Frames the game has run, and the page's clock (ms).
export function frameCount(page) {
  return page.evaluate(() => [umbral.read('Player.position').frame, performance.now()]);
}

// Bytes of each file of the build, as stored and as gzip at its best.
export function buildSizes(dir) {
  const sizes = {};
  for (const file of ['index.html', 'umbral.js', 'umbral.wasm', 'umbral.data']) {
    const bytes = fs.readFileSync(path.join(dir, file));
    sizes[file] = { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  return sizes;
}
