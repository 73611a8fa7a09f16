// The browser build's figures (docs/BENCHMARKS.md, "In a browser"): download sizes, time to the
// first frame, and frames per second in the system's headless chromium at a phone's screen,
// where GL is software (SwiftShader), so the rates are a floor, not a target.
//
//   make web && node bench/web.mjs [DIR] [SECONDS]     (`make bench-web`)
import path from 'node:path';

import { buildSizes, frameCount, loadGame, openBrowser, phone } from '../web/browser.mjs';

const dir = path.resolve(process.argv[2] || 'out/web');
const seconds = Number(process.argv[3] || 10);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = n => (n / 1024).toFixed(0);

const sizes = buildSizes(dir);
console.log('| file | bytes | gzip -9 |');
console.log('|---|---|---|');
for (const [file, s] of Object.entries(sizes)) console.log(`| ${file} | ${kib(s.raw)} KiB | ${kib(s.gzip)} KiB |`);

// The page's time from navigation to the first frame, over fresh loads.
const loads = [];
{
  const browser = await openBrowser(dir);
  for (let i = 0; i < 5; ++i) {
    const page = await browser.context.newPage();
    const loaded = await loadGame(page, browser.url);
    if (loaded.failed) throw new Error(loaded.failed);
    loads.push(loaded.firstFrameAt);
    await page.close();
  }
  await browser.close();
}
console.log(`\nfirst frame: median ${median(loads).toFixed(0)} ms of ${loads.map(t => t.toFixed(0)).join(', ')}`);

// Frames per second standing at the start, at one and at two device pixels per CSS pixel, and
// the time the game's frame function takes on the page's thread (its wasm and the GL calls it
// makes, not the rasterising), from the page's own hooks around each frame.
for (const deviceScaleFactor of [1, 2]) {
  const browser = await openBrowser(dir, { deviceScaleFactor });
  const page = browser.context.pages()[0] || await browser.context.newPage();
  await loadGame(page, browser.url);
  await page.waitForTimeout(2000);
  await page.evaluate(() => {
    window.frameTimes = [];
    let began = 0;
    Module.preMainLoop = () => { began = performance.now(); };
    Module.postMainLoop = () => { frameTimes.push(performance.now() - began); };
  });
  const first = await frameCount(page);
  await page.waitForTimeout(seconds * 1000);
  const last = await frameCount(page);
  const times = await page.evaluate(() => frameTimes);
  const fps = (last[0] - first[0]) / (last[1] - first[1]) * 1000;
  console.log(`${phone.width}x${phone.height} at ${deviceScaleFactor}x ` +
    `(${phone.width * deviceScaleFactor}x${phone.height * deviceScaleFactor} pixels): ` +
    `${fps.toFixed(1)} frames per second, frame function median ${median(times).toFixed(2)} ms`);
  await browser.close();
}
