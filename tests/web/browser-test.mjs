// The browser build played as on a phone: the system's chromium, headless with software GL, at
// a phone's landscape viewport with touch. Fingers go in as touch events, and what the game did
// is read back through the page's query (umbral.read, a watch path of the running scene).
//
//   node tests/web/browser-test.mjs [DIR]        (DIR: the build, default out/web)
//
// UMBRAL_CHROMIUM names the browser (default: chromium on PATH); the screenshot is kept in
// DIR/../web-test.png (UMBRAL_WEB_SHOT).
import path from 'node:path';

import { buildSizes, frameCount, loadGame, openBrowser, phone as viewport } from '../../web/browser.mjs';

const dir = path.resolve(process.argv[2] || 'out/web');
const shotFile = process.env.UMBRAL_WEB_SHOT || path.join(dir, '..', 'web-test.png');
const maxWasmGzip = 1.5e6;  // bytes

const results = [];
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    results.push(true);
    console.log(`ok - ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    results.push(false);
    console.log(`not ok - ${name}\n  ${String(error && error.stack || error).split('\n').join('\n  ')}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// --- The build's sizes ---------------------------------------------------------------------
const sizes = buildSizes(dir);
const kb = n => (n / 1024).toFixed(0) + ' KiB';
console.log('web build: ' + Object.entries(sizes)
  .map(([file, s]) => `${file} ${kb(s.raw)} (gzip ${kb(s.gzip)})`).join(', '));
const download = Object.values(sizes).reduce((sum, s) => sum + s.gzip, 0);
console.log(`web build: download ${kb(download)} gzip in all`);
await check('the wasm is under 1.5 MB compressed', () => {
  expect(sizes['umbral.wasm'].gzip < maxWasmGzip, `gzip ${sizes['umbral.wasm'].gzip} bytes`);
});

// --- The browser -----------------------------------------------------------------------------
const browser = await openBrowser(dir);
const { context, url } = browser;
const page = context.pages()[0] || await context.newPage();
const consoleLines = [];
page.on('console', message => consoleLines.push(`${message.type()}: ${message.text()}`));
page.on('pageerror', error => consoleLines.push(`page error: ${error.message}`));
const cdp = await context.newCDPSession(page);

// A watch path of the running scene; throws when the game says it names nothing.
async function read(watch) {
  const answer = await page.evaluate(p => umbral.read(p), watch);
  if (answer.error) throw new Error(`${watch}: ${answer.error}`);
  return answer.value;
}
async function frames(n = 1) {
  await page.evaluate(count => new Promise(done => {
    const step = left => left ? requestAnimationFrame(() => step(left - 1)) : done();
    step(count);
  }), n);
}
// Fingers: [{id, x, y}] in CSS pixels; the list is every finger down after the event.
const touch = (type, points) =>
  cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(p => ({ ...p, radiusX: 4, radiusY: 4, force: 1 })) });
async function drag(id, from, to, others = [], steps = 6) {
  await touch('touchStart', [...others, { id, ...from }]);
  await frames(2);
  for (let i = 1; i <= steps; ++i) {
    const at = { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps };
    await touch('touchMove', [...others, { id, ...at }]);
    await frames(1);
  }
}
// Waits, a frame at a time, for the game to show what `test` looks for in the value at `watch`.
async function waitFor(watch, test, what, seconds = 15) {
  const deadline = Date.now() + seconds * 1000;
  let value;
  for (;;) {
    value = await read(watch);
    if (test(value)) return value;
    if (Date.now() > deadline) throw new Error(`${what}: ${watch} is ${JSON.stringify(value)}`);
    await frames(1);
  }
}

// Where a widget of the canvas sits on the page: its layout from the scene (anchor, pivot,
// position and size in canvas units) at the canvas's scale, which fits the reference layout of
// 1280 x 720 units into the screen on both axes.
async function widgetCentre(object) {
  const w = key => read(`${object}:Widget.${key}`);
  const [anchor, pivot, position, size] = await Promise.all(['anchor', 'pivot', 'position', 'size'].map(w));
  const scale = Math.min(viewport.width / 1280, viewport.height / 720);
  const x = anchor[0] * viewport.width + position[0] * scale + (0.5 - pivot[0]) * size[0] * scale;
  const y = anchor[1] * viewport.height + position[1] * scale + (0.5 - pivot[1]) * size[1] * scale;
  return { x, y: viewport.height - y, size: size[0] * scale };  // rows from the top
}

// Whether the page's console has shown a line ending in `text`.
const logged = text => consoleLines.some(line => line.endsWith(text));

const yawOf = angles => angles[1];
const turned = (from, to) => ((to - from + 540) % 360) - 180;  // degrees, shortest way
let ready = false;

await check('the page loads and shows the first frame', async () => {
  const loaded = await loadGame(page, url);
  expect(!loaded.failed, 'the page says the game cannot run: ' + loaded.failed);
  const state = await page.evaluate(() => ({
    cover: getComputedStyle(document.getElementById('cover')).display,
    canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
  }));
  const played = await read('Systems:First_Person_Controller_Manager.currentDeviceType');
  expect(loaded.device === 'Mobile' && played === 'Mobile',
    `a touch screen plays the Mobile configuration: the page chose ${loaded.device}, the game plays ${played}`);
  expect(state.cover === 'none', 'the loading screen is gone');
  expect(state.canvas[0] === viewport.width && state.canvas[1] === viewport.height,
    `the game fills the screen: its canvas is ${state.canvas}`);
  console.log(`  first frame ${loaded.firstFrameAt.toFixed(0)} ms after the page was asked for`);
  // The player settles on the floor before the fingers go down.
  await waitFor('Player:PlayerController.isGrounded', v => v === true, 'the player lands');
  ready = true;
});

// The app-open ad covers the game when the loading screen ends (10 s of game time in) and
// takes every touch until it is closed. Touches come after it, however slowly frames come.
await check('the app-open ad covers the game once loaded, and Escape closes it', async () => {
  expect(ready, 'no game');
  const deadline = Date.now() + 120_000;
  const shown = 'App open ad full screen content opened.';
  while (!logged(shown)) {
    expect(!logged('App open ad is not ready yet.'), 'the ad had not loaded when the loading screen ended');
    expect(Date.now() < deadline, 'no app-open ad');
    await frames(1);
  }
  // Its close button, and so Escape, come after a countdown.
  while (!logged('App open ad full screen content closed.')) {
    expect(Date.now() < deadline, 'the app-open ad does not close');
    await page.keyboard.down('Escape');
    await frames(2);
    await page.keyboard.up('Escape');
    await frames(1);
  }
});

await check('a screenshot of the phone screen shows the level, the arms and the controls', async () => {
  expect(ready, 'no game');
  await frames(3);
  const png = await page.screenshot({ path: shotFile });
  const stick = await widgetCentre('Canvas/Joystick');
  const button = await widgetCentre('Canvas/RunButton');
  const seen = await page.evaluate(async ({ data, stick, button }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    const { width, height } = image;
    const px = g.getImageData(0, 0, width, height).data;
    const at = (x, y) => { const i = 4 * (Math.round(y) * width + Math.round(x)); return [px[i], px[i + 1], px[i + 2]]; };
    // Colours in 4-bit steps over the picture: a blank frame has a handful, the lit level hundreds.
    const colours = new Set();
    for (let y = 0; y < height; y += 3) for (let x = 0; x < width; x += 3) {
      const [r, gr, b] = at(x, y);
      colours.add((r >> 4) << 8 | (gr >> 4) << 4 | b >> 4);
    }
    // The arms' skin, lit: a darker or lighter shade of one colour, in the lower half of
    // each side of the picture.
    const skin = [224, 172, 138];
    const shade = ([r, gr, b]) => r > 40 && Math.abs(gr / r - skin[1] / skin[0]) < 0.05 &&
      Math.abs(b / r - skin[2] / skin[0]) < 0.05;
    const arms = [0, 0];
    for (let y = height / 2; y < height; y += 2) for (let x = 0; x < width; x += 2)
      if (shade(at(x, y))) arms[x < width / 2 ? 0 : 1] += 1;
    // The sky above the signs, left of the banner ad at the top's middle.
    return { colours: colours.size, top: at(width * 0.2, 2), arms, stick: at(stick.x, stick.y),
      button: at(button.x, button.y) };
  }, { data: png.toString('base64'), stick, button });
  expect(seen.colours > 50, `a real picture: ${seen.colours} colours`);
  const [sr, sg, sb] = seen.top;
  expect(sb > 150 && sb > sr + 30 && sb > sg, `a blue sky at the top: ${seen.top}`);
  expect(seen.arms[0] > 50 && seen.arms[1] > 50, `both arms in view: ${seen.arms} skin pixels`);
  expect(Math.min(...seen.stick) > 200, `the joystick's light handle: ${seen.stick}`);
  const [r, gr, b] = seen.button;
  expect(r > 150 && gr > 110 && b < 110, `the yellow run button: ${seen.button}`);
  console.log(`  screenshot: ${path.relative(process.cwd(), shotFile)}`);
});

let walkSpeed = 0;
await check('a drag on the joystick walks the player forward', async () => {
  expect(ready, 'no game');
  const stick = await widgetCentre('Canvas/Joystick');
  const from = await read('Player.position');
  await drag(0, stick, { x: stick.x, y: stick.y - stick.size * 0.45 });
  const to = await waitFor('Player.position', p => p[2] - from[2] > 1.0, 'walks 1 m forward');
  walkSpeed = await read('Player:PlayerController.movementSpeed');
  await touch('touchEnd', []);
  expect(Math.abs(to[0] - from[0]) < 0.25 * (to[2] - from[2]), `straight ahead: ${from} to ${to}`);
  await waitFor('Player:PlayerController.inputY', v => Math.abs(v) < 1e-3, 'the stick lets go');
});

await check('a swipe on the right half turns the view', async () => {
  expect(ready, 'no game');
  const before = await read('Player.eulerAngles');
  const y = viewport.height * 0.45;
  await drag(0, { x: viewport.width * 0.6, y }, { x: viewport.width * 0.6 + 160, y }, [], 8);
  await touch('touchEnd', []);
  await frames(2);
  const after = await read('Player.eulerAngles');
  const turn = turned(yawOf(before), yawOf(after));
  expect(turn > 5, `a swipe to the right turns right: ${turn.toFixed(1)} degrees`);
  console.log(`  turned ${turn.toFixed(1)} degrees`);
});

await check('holding the run button runs', async () => {
  expect(ready, 'no game');
  const stick = await widgetCentre('Canvas/Joystick');
  const button = await widgetCentre('Canvas/RunButton');
  const forward = { x: stick.x, y: stick.y - stick.size * 0.45 };
  await drag(0, stick, forward);
  await touch('touchStart', [{ id: 0, ...forward }, { id: 1, x: button.x, y: button.y - button.size * 0.3 }]);
  await waitFor('Player:PlayerController.isRunning', v => v === true, 'runs while held');
  const runSpeed = await waitFor('Player:PlayerController.movementSpeed', v => v > walkSpeed * 1.2,
    `faster than the walk (${walkSpeed})`);
  await touch('touchEnd', [{ id: 0, ...forward }]);
  await waitFor('Player:PlayerController.isRunning', v => v === false, 'walks again once let go');
  await touch('touchEnd', []);
  console.log(`  walk ${walkSpeed.toFixed(2)} m/s, run ${runSpeed.toFixed(2)} m/s`);
});

await check('a tap punches', async () => {
  expect(ready, 'no game');
  const arm = 'Player/CameraHolder/BaseKickback/WeaponKickback/ArmsBob/Arms/RightArm.localPosition';
  const rest = await read(arm);
  // The punch is over in under half a second: at a few frames a second it may start and end
  // between two reads from here, so the page keeps the arm's place in every frame.
  await page.evaluate(watch => {
    const seen = window.armTrack = [];
    const step = () => {
      if (window.armTrack !== seen) return;
      seen.push(umbral.read(watch).value[2]);
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }, arm);
  const at = { id: 0, x: viewport.width * 0.62, y: viewport.height * 0.35 };
  await touch('touchStart', [at]);
  await frames(1);
  await touch('touchEnd', []);
  // The fist goes forward and comes back.
  const deadline = Date.now() + 5000;
  let track = [];
  const out = () => track.some(z => z > rest[2] + 0.1);
  while (!(out() && Math.abs(track[track.length - 1] - rest[2]) < 1e-3) && Date.now() < deadline) {
    await frames(1);
    track = await page.evaluate(() => window.armTrack);
  }
  await page.evaluate(() => { window.armTrack = null; });
  expect(out(), `the right arm punches: its z ${track.map(z => z.toFixed(2))} from ${rest[2]}`);
  expect(Math.abs(track[track.length - 1] - rest[2]) < 1e-3, `and comes back: ${track.map(z => z.toFixed(2))}`);
});

await check('the game follows the phone turned upright and back', async () => {
  expect(ready, 'no game');
  const sizes = [];
  for (const size of [{ width: viewport.height, height: viewport.width }, viewport]) {
    await page.setViewportSize(size);
    await page.waitForFunction(({ width, height }) => {
      const c = document.getElementById('canvas');
      return c.width === width && c.height === height;
    }, size, { timeout: 10_000 });
    await frames(3);
    sizes.push(await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]));
  }
  expect(sizes[0][0] < sizes[0][1] && sizes[1][0] > sizes[1][1], `the canvas follows: ${JSON.stringify(sizes)}`);
});

await check('frames keep coming (software GL)', async () => {
  expect(ready, 'no game');
  const first = await frameCount(page);
  await page.waitForTimeout(3000);
  const last = await frameCount(page);
  const fps = (last[0] - first[0]) / (last[1] - first[1]) * 1000;
  console.log(`  ${fps.toFixed(1)} frames per second at ${viewport.width}x${viewport.height}`);
  expect(fps > 2, `${fps.toFixed(1)} frames per second`);
});

await check('without WebGL 2 the page says so and downloads nothing', async () => {
  const bare = await context.newPage();
  await bare.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
  const requested = [];
  bare.on('request', request => requested.push(new URL(request.url()).pathname));
  await bare.goto(url);
  await bare.waitForFunction(() => window.umbral && umbral.failed, null, { timeout: 10_000 });
  const text = await bare.textContent('#status');
  expect(/needs WebGL 2/.test(text) && await bare.isVisible('#status'), `the message: ${text}`);
  expect(!requested.some(p => /\.(wasm|data|js)$/.test(p)), `downloaded ${requested.join(' ')}`);
  await bare.close();
});

await check('with a mouse and keyboard the page plays the PC configuration: W walks', async () => {
  const desk = await openBrowser(dir, { touch: false });
  try {
    const page = desk.context.pages()[0] || await desk.context.newPage();
    const loaded = await loadGame(page, desk.url);
    expect(!loaded.failed, loaded.failed);
    const read = async watch => (await page.evaluate(p => umbral.read(p), watch)).value;
    expect(loaded.device === 'PC' &&
      await read('Systems:First_Person_Controller_Manager.currentDeviceType') === 'PC', `plays ${loaded.device}`);
    const from = await read('Player.position');
    await page.keyboard.down('KeyW');
    const deadline = Date.now() + 15_000;
    let to = from;
    while (to[2] - from[2] < 1 && Date.now() < deadline) {
      await page.waitForTimeout(100);
      to = await read('Player.position');
    }
    await page.keyboard.up('KeyW');
    expect(to[2] - from[2] >= 1, `W walks forward: ${from} to ${to}`);
  } finally {
    await desk.close();
  }
});

const errors = consoleLines.filter(line => /^(error|page error)/.test(line));
await check('the page logs no errors', () => {
  expect(errors.length === 0, errors.join('\n'));
});
if (results.includes(false)) console.log('console of the page:\n  ' + consoleLines.slice(-40).join('\n  '));

await browser.close();
const failed = results.filter(ok => !ok).length;
console.log(`browser: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
