// The pet on the test desktop: it stands on the floor, animates, walks, climbs a wall, its X window follows
// the page's layout, and the guide opens on the first start only.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDesktop, makeHome, launchApp, windowId, run, waitFor } from './desktop.mjs';
import { ALL_PAGES, QUICK_WALKER_CONFIG, RESTING_CONFIG, windowGeometry, stageAttribute, countMoves, rectText } from './pet-support.mjs';

const shots = mkdtempSync(join(tmpdir(), 'moxtail-e2e-pet-'));

// Colours of a part of the root window, as a set of "r,g,b" texts and as a list.
async function regionColours(desktop, { x, y, width, height }) {
  const left = Math.max(0, x);
  const top = Math.max(0, y);
  const w = Math.min(desktop.width, x + width) - left;
  const h = Math.min(desktop.height, y + height) - top;
  const result = await run('import', ['-window', 'root', '-crop', `${w}x${h}+${left}+${top}`, '-depth', '8', 'rgb:-'], {
    env: desktop.env,
    encoding: 'buffer',
  });
  const colours = [];
  for (let i = 0; i + 2 < result.stdout.length; i += 3) colours.push(`${result.stdout[i]},${result.stdout[i + 1]},${result.stdout[i + 2]}`);
  return colours;
}

describe('the pet with the default configuration on a fresh HOME', () => {
  let desktop, home, app, page, id;
  before(async () => {
    desktop = await startDesktop({ tray: true });
    home = makeHome();
    app = await launchApp(desktop, { home, pages: ALL_PAGES });
    page = await app.page('index.html');
    await page.waitForFunction(() => document.body.classList.contains('is-quib-ready'), null, { timeout: 20000 });
    id = await waitFor(() => windowId(desktop, 'Moxtail'), { what: 'the pet window' });
  });
  after(async () => {
    await app?.stop();
    await desktop?.stop();
    home?.cleanup();
  });

  test('opens the guide window on the first start', async () => {
    const helpId = await waitFor(() => windowId(desktop, 'Moxtail Help'), { what: 'the guide window' });
    await waitFor(async () => /Map State: IsViewable/.test((await run('xwininfo', ['-id', helpId], { env: desktop.env })).stdout), {
      what: 'the guide window to be viewable',
    });
  });
});

describe('the guide window on the second start', () => {
  test('is not opened again once the guide is done', async () => {
    const desktop = await startDesktop({ tray: true, compositor: false });
    const home = makeHome();
    let app;
    try {
      app = await launchApp(desktop, { home, pages: ALL_PAGES });
      const help = await app.page('help.html');
      // The guide's X window exists once it has been shown.
      const mapState = async () => {
        const helpId = await windowId(desktop, 'Moxtail Help');
        return helpId !== null && /Map State: IsViewable/.test((await run('xwininfo', ['-id', helpId], { env: desktop.env })).stdout);
      };
      await waitFor(mapState, { what: 'the guide window to open on the first start' });
      // What the guide does when the user has been through it.
      await help.evaluate(() => window.__MOXTAIL__.core.invoke('set_onboarding_help_done', { helpDone: true }));
      await app.stop();

      app = await launchApp(desktop, { home, pages: ALL_PAGES });
      const page = await app.page('index.html');
      await page.waitForFunction(() => document.body.classList.contains('is-quib-ready'), null, { timeout: 20000 });
      // The check runs at the ready mark (at the latest 1.8 s after the shell starts) and opens 0.5 s later:
      // watched for 4 s after the ready mark, the guide stays hidden.
      const opened = await waitFor(mapState, { timeout: 4000, what: 'the guide' }).then(
        () => true,
        () => false,
      );
      assert.equal(opened, false, 'the guide window stays hidden on the second start');
    } finally {
      await app?.stop();
      await desktop.stop();
      home.cleanup();
    }
  });
});

describe('a walking pet', () => {
  let desktop, home, app, page, id;
  before(async () => {
    // A narrow screen and a quick walker that never rests or jumps: a walk ends at a wall every few seconds
    // on average, so that a climb within the minute is all but certain.
    desktop = await startDesktop({ tray: true, width: 640, height: 800 });
    home = makeHome();
    home.writeConfig(QUICK_WALKER_CONFIG);
    app = await launchApp(desktop, { home, pages: ALL_PAGES });
    page = await app.page('index.html');
    await page.waitForFunction(() => document.body.classList.contains('is-quib-ready'), null, { timeout: 20000 });
    id = await waitFor(() => windowId(desktop, 'Moxtail'), { what: 'the pet window' });
  });
  after(async () => {
    await app?.stop();
    await desktop?.stop();
    home?.cleanup();
  });

  test('walks along the floor', async () => {
    const seen = await waitFor(
      async () => {
        const action = await stageAttribute(page, 'data-action');
        const edge = await stageAttribute(page, 'data-edge');
        return edge === 'floor' && /^run_(left|right)$/.test(action) ? action : null;
      },
      { timeout: 30000, interval: 20, what: 'a walk on the floor' },
    );
    assert.match(seen, /^run_/);
    const start = await stageAttribute(page, 'data-window-rect');
    await waitFor(async () => (await stageAttribute(page, 'data-window-rect')) !== start, { what: 'the window to move' });
    await desktop.screenshot(join(shots, 'walking.png'));
  });

  test('its X window follows the page rectangle as it moves', async () => {
    const matched = new Set();
    await waitFor(
      async () => {
        const rect = await stageAttribute(page, 'data-window-rect');
        const actual = rectText(await windowGeometry(desktop, id));
        if (actual === rect && (await stageAttribute(page, 'data-window-rect')) === rect) matched.add(rect);
        return matched.size >= 5;
      },
      { timeout: 40000, interval: 20, what: 'five different rectangles matched by the X window' },
    );
  });

  test('moves its window at most 30 times a second', async () => {
    const seconds = 4;
    const { moves } = await countMoves(page, seconds * 1000);
    assert.ok(moves.length > 10, `${moves.length} moves while walking`);
    assert.ok(moves.length <= 30 * seconds + 1, `${moves.length} moves in ${seconds} s`);
  });

  test('climbs a wall within 60 s', async () => {
    const wall = await waitFor(
      async () => {
        const edge = await stageAttribute(page, 'data-edge');
        const action = await stageAttribute(page, 'data-action');
        return /Wall$/.test(edge) && /^move_(up|down)_/.test(action) ? { edge, action } : null;
      },
      { timeout: 60000, interval: 20, what: 'the pet on a wall' },
    );
    assert.equal(await stageAttribute(page, 'data-behavior'), 'attached');
    assert.match(wall.edge, /^(left|right)Wall$/);
    // Every walk goes at least the pet's height, so the climb takes it well above the floor.
    const floorY = (await windowGeometry(desktop, id)).y;
    await waitFor(async () => (await windowGeometry(desktop, id)).y < floorY - 60, { timeout: 20000, what: 'the pet up the wall' });
    await desktop.screenshot(join(shots, 'climbing.png'));
  });
});

describe('a resting pet', () => {
  let desktop, home, app, page, id;
  before(async () => {
    desktop = await startDesktop({ tray: true });
    home = makeHome();
    home.writeConfig(RESTING_CONFIG);
    app = await launchApp(desktop, { home, pages: ALL_PAGES });
    page = await app.page('index.html');
    await page.waitForFunction(() => document.body.classList.contains('is-quib-ready'), null, { timeout: 20000 });
    id = await waitFor(() => windowId(desktop, 'Moxtail'), { what: 'the pet window' });
    await waitFor(async () => /rest$/.test((await stageAttribute(page, 'data-decision')) ?? ''), { what: 'a rest' });
  });
  after(async () => {
    await app?.stop();
    await desktop?.stop();
    home?.cleanup();
  });

  test('stands on the floor of the screen, animated, with the built-in avatar visible', async () => {
    // Sampled while the pet stands on the floor (it may hop now and then) and the window is where the page put it.
    const geometry = await waitFor(
      async () => {
        const onFloor = async () => (await stageAttribute(page, 'data-edge')) === 'floor';
        if (!(await onFloor())) return null;
        const rect = await stageAttribute(page, 'data-window-rect');
        const actual = await windowGeometry(desktop, id);
        return rect && rectText(actual) === rect && (await onFloor()) ? actual : null;
      },
      { timeout: 30000, interval: 20, what: 'the window at the page rectangle with the pet on the floor' },
    );
    // The window reaches the pet's margin below the floor: its bottom is just below the screen's bottom.
    const bottom = geometry.y + geometry.height;
    assert.ok(Math.abs(bottom - desktop.height) <= 40, `window bottom ${bottom} near the screen bottom ${desktop.height}`);
    assert.equal(await stageAttribute(page, 'data-mode'), 'free');

    const frames = new Set([await stageAttribute(page, 'data-sprite-frame')]);
    await waitFor(async () => frames.add(await stageAttribute(page, 'data-sprite-frame')).size >= 3, {
      what: 'three different sprite frames',
    });

    // Pixels inside the window that the desktop background never shows are the avatar's.
    const background = new Set(await regionColours(desktop, { x: 0, y: 0, width: 200, height: 200 }));
    let avatarPixels = 0;
    await waitFor(
      async () => {
        const place = await windowGeometry(desktop, id);
        const colours = await regionColours(desktop, place);
        avatarPixels = colours.filter((colour) => !background.has(colour)).length;
        return avatarPixels > 3000;
      },
      { what: 'avatar pixels inside the pet window' },
    ).catch(() => {});
    await desktop.screenshot(join(shots, 'standing.png'));
    assert.ok(avatarPixels > 3000, `${avatarPixels} avatar pixels inside the window (screenshot in ${shots})`);
  });

  test('has its X window exactly at the page rectangle', async () => {
    const rect = await waitFor(async () => {
      const text = await stageAttribute(page, 'data-window-rect');
      return text && rectText(await windowGeometry(desktop, id)) === text ? text : null;
    }, { what: 'the window at the page rectangle' });
    assert.match(rect, /^-?\d+,-?\d+,\d+,\d+$/);
  });

  test('makes no window moves while it keeps animating', async () => {
    const { moves, frames } = await countMoves(page, 3000);
    assert.deepEqual(moves, []);
    assert.ok(frames >= 3, `${frames} sprite frames shown while resting`);
  });
});
