// Global key and button watching and the geometry queries of the pet window on the test desktop.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop, makeHome, launchApp, run, waitFor, quitThroughTray } from './desktop.mjs';
import { SURFACE_PAGES } from './helpers.mjs';

const surfacePages = SURFACE_PAGES.filter((name) => name !== 'index.html');
const watched = ['quib-control-double', 'quib-play-game-menu-request', 'quib-global-pointer'];

// Collects every watched event with the page's own clock.
async function collect(page) {
  await page.waitForFunction(() => typeof window.__MOXTAIL__?.event?.listen === 'function');
  await page.evaluate(async (names) => {
    window.__seen = [];
    for (const name of names)
      await window.__MOXTAIL__.event.listen(name, (event) => window.__seen.push({ name, payload: event.payload, at: Date.now() }));
  }, watched);
}

const seen = (page, name) => page.evaluate((wanted) => window.__seen.filter((event) => event.name === wanted), name);
const pageNow = (page) => page.evaluate(() => Date.now());
// Waits until the page's clock has passed the given instant.
const pageClockPast = (page, instant) =>
  waitFor(async () => (await pageNow(page)) > instant, { what: 'the page clock' });

describe('global input on the pet window', () => {
  let desktop, home, app, pet, surfaces;
  const xdotool = (...args) => run('xdotool', args, { env: desktop.env });
  before(async () => {
    desktop = await startDesktop({ tray: true, width: 1280, height: 800 });
    home = makeHome();
    app = await launchApp(desktop, { home, pages: SURFACE_PAGES });
    pet = await app.page('index.html');
    await collect(pet);
    surfaces = [];
    for (const name of surfacePages) {
      const page = await app.page(name);
      await collect(page);
      surfaces.push(page);
    }
  });
  after(async () => {
    await app?.stop();
    await desktop?.stop();
    home?.cleanup();
  });

  test('a double press of Control gives exactly one quib-control-double', async () => {
    const before = (await seen(pet, 'quib-control-double')).length;
    // Each press lasts long enough for the 12 ms polling to see it, the two within the 340 ms window.
    const result = await xdotool('keydown', 'Control_L', 'sleep', '0.06', 'keyup', 'Control_L', 'sleep', '0.12', 'keydown', 'Control_L', 'sleep', '0.06', 'keyup', 'Control_L');
    assert.equal(result.code, 0, result.stderr);
    const first = await waitFor(async () => (await seen(pet, 'quib-control-double'))[before], { what: 'quib-control-double' });
    await pageClockPast(pet, first.at + 700);
    assert.equal((await seen(pet, 'quib-control-double')).length, before + 1);
    // It goes to every window: the hidden surface pages hear it too, so their silence below means something.
    for (const [i, page] of surfaces.entries()) assert.equal((await seen(page, 'quib-control-double')).length, before + 1, surfacePages[i]);
  });

  test('Alt held for 3 s gives exactly one quib-play-game-menu-request', async () => {
    const start = await pageNow(pet);
    await xdotool('keydown', 'Alt_L');
    try {
      const request = await waitFor(async () => (await seen(pet, 'quib-play-game-menu-request'))[0], {
        timeout: 8000,
        what: 'quib-play-game-menu-request',
      });
      assert.ok(request.at - start >= 2900, `the request came ${request.at - start} ms after the press`);
      // Held on well past the hold time: still only one.
      await pageClockPast(pet, request.at + 1500);
    } finally {
      await xdotool('keyup', 'Alt_L');
    }
    assert.equal((await seen(pet, 'quib-play-game-menu-request')).length, 1);
  });

  test('a left press, drag and release reach main as left-down, left-dragged and left-up, and no other window', async () => {
    const from = (await seen(pet, 'quib-global-pointer')).length;
    await xdotool('mousemove', '60', '60');
    await xdotool('mousedown', '1');
    await waitFor(async () => (await seen(pet, 'quib-global-pointer')).some((event, i) => i >= from && event.payload === 'left-down'), {
      what: 'left-down',
    });
    await xdotool('mousemove', '90', '90');
    await waitFor(async () => (await seen(pet, 'quib-global-pointer')).some((event, i) => i >= from && event.payload === 'left-dragged'), {
      what: 'left-dragged',
    });
    await xdotool('mouseup', '1');
    const up = await waitFor(async () => (await seen(pet, 'quib-global-pointer')).find((event, i) => i >= from && event.payload === 'left-up'), {
      what: 'left-up',
    });
    await pageClockPast(pet, up.at + 200);
    const payloads = (await seen(pet, 'quib-global-pointer')).slice(from).map((event) => event.payload);
    assert.equal(payloads[0], 'left-down');
    assert.equal(payloads.at(-1), 'left-up');
    assert.equal(payloads.filter((payload) => payload === 'left-up').length, 1);
    assert.ok(payloads.slice(1, -1).length > 0 && payloads.slice(1, -1).every((payload) => payload === 'left-dragged'), payloads.join());
    for (const [i, page] of surfaces.entries()) assert.deepEqual(await seen(page, 'quib-global-pointer'), [], surfacePages[i]);
  });

  test('get_display_bounds answers the whole screen', async () => {
    const bounds = await pet.evaluate(() => window.__MOXTAIL__.core.invoke('get_display_bounds', {}));
    assert.deepEqual(bounds, { available: true, left: 0, top: 0, width: desktop.width, height: desktop.height });
  });

  test('Quit from the tray while the polling runs ends the process with 0', async () => {
    const result = await quitThroughTray(desktop, app);
    assert.ok(result, 'the process ended within 2 s of choosing Quit');
    assert.equal(result.code, 0);
  });
});
