// The host, the pet window and the bridge on the test desktop.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdirSync, symlinkSync, writeFileSync, copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop, makeHome, launchApp, windowId, xprop, run, waitFor, exePath, buildDir, root } from './desktop.mjs';

const probeExe = join(buildDir, 'tests/host/moxtail_host_probe');

describe('pet window', () => {
  let desktop, home, app, focusBefore, xmessage;
  before(async () => {
    // With a tray host: without one, set-up gives the pet window its frame and taskbar button back.
    desktop = await startDesktop({ tray: true });
    // A window the user works in, focused before start-up.
    xmessage = (await import('node:child_process')).spawn('xmessage', ['-name', 'worktool', '-title', 'worktool', 'working'], {
      env: desktop.env,
      stdio: 'ignore',
    });
    const workId = await waitFor(() => windowId(desktop, 'worktool'), { what: 'the work window' });
    await run('xdotool', ['windowactivate', '--sync', workId], { env: desktop.env });
    focusBefore = await waitFor(async () => {
      const focus = (await desktop.probe('focus')).stdout.trim();
      return focus !== '0' && focus !== '1' ? focus : null;
    });
    home = makeHome();
    app = await launchApp(desktop, { home });
  });
  after(async () => {
    await app?.stop();
    xmessage?.kill();
    await desktop?.stop();
    home?.cleanup();
  });

  test('is titled Moxtail, 240 x 256, above others and out of the taskbar, without a frame', async () => {
    const page = await app.page('index.html');
    await page.waitForLoadState('load');
    const id = await waitFor(() => windowId(desktop, 'Moxtail'), { what: 'the pet window' });
    const info = (await run('xwininfo', ['-id', id], { env: desktop.env })).stdout;
    assert.match(info, /Width: 240\n/);
    assert.match(info, /Height: 256\n/);
    assert.match(info, /Depth: 32\n/);
    const state = await waitFor(async () => {
      const text = await xprop(desktop, id, '_NET_WM_STATE');
      return text.includes('_NET_WM_STATE_ABOVE') && text.includes('_NET_WM_STATE_SKIP_TASKBAR') ? text : null;
    });
    assert.match(state, /_NET_WM_STATE_SKIP_PAGER/);
    assert.match(await xprop(desktop, id, '_NET_FRAME_EXTENTS'), /= 0, 0, 0, 0/);
  });

  test('leaves the focus with the window the user was working in', async () => {
    await app.page('index.html');
    const focusAfter = (await desktop.probe('focus')).stdout.trim();
    assert.equal(focusAfter, focusBefore);
  });

  test('is transparent over the desktop around the pet', async () => {
    const page = await app.page('index.html');
    await page.waitForFunction(() => document.body.classList.contains('is-quib-ready'));
    const id = await windowId(desktop, 'Moxtail');
    // The pet moves its window: read the geometry and the pixels together until they agree.
    const counts = await waitFor(
      async () => {
        const info = (await run('xwininfo', ['-id', id], { env: desktop.env })).stdout;
        const x = Number(/Absolute upper-left X:\s+(-?\d+)/.exec(info)[1]);
        const y = Number(/Absolute upper-left Y:\s+(-?\d+)/.exec(info)[1]);
        const width = Number(/Width: (\d+)/.exec(info)[1]);
        const height = Number(/Height: (\d+)/.exec(info)[1]);
        if (x < 0 || y < 0 || x + width > desktop.width || y + height > desktop.height) return null;
        const background = await desktop.pixel(x > 4 ? x - 2 : x + width + 2, y > 4 ? y - 2 : y + height + 2);
        const crop = await run('import', ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, '-depth', '8', 'rgb:-'], {
          env: desktop.env,
          encoding: 'buffer',
        });
        const pixels = crop.stdout;
        let clear = 0;
        let drawn = 0;
        for (let i = 0; i + 2 < pixels.length; i += 3) {
          const same = pixels[i] === background[0] && pixels[i + 1] === background[1] && pixels[i + 2] === background[2];
          if (same) clear += 1;
          else drawn += 1;
        }
        const total = clear + drawn;
        // Most of the window shows the desktop through it, and the pet is drawn in it.
        return total > 0 && clear / total > 0.4 && drawn / total > 0.02 ? { clear, drawn } : null;
      },
      { timeout: 30000, interval: 250, what: 'the desktop showing through the pet window' },
    );
    assert.ok(counts.clear > counts.drawn / 2);
  });
});

describe('bridge', () => {
  let desktop, home, app, page, server, serverHits;
  before(async () => {
    desktop = await startDesktop({ compositor: false });
    home = makeHome();
    app = await launchApp(desktop, { home, exe: probeExe });
    page = await app.page('index.html');
    await page.waitForFunction(() => typeof window.__MOXTAIL__ === 'object');
    serverHits = 0;
    server = createServer((request, response) => {
      serverHits += 1;
      response.end('<!doctype html><title>other</title><script>window.bridgeSeen = typeof window.__MOXTAIL__</script>');
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
  });
  after(async () => {
    server?.close();
    await app?.stop();
    await desktop?.stop();
    home?.cleanup();
  });

  test('resolves with the JSON value and rejects with exactly the error text', async () => {
    const results = await page.evaluate(async () => {
      const invoke = window.__MOXTAIL__.core.invoke;
      const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
      return {
        value: await settle(invoke('echo', { value: { a: [1, 2.5, 'x', null, true], big: 9007199254740991 } })),
        error: await settle(invoke('fail', { text: 'cannot save config.yaml: No space left on device' })),
        unknown: await settle(invoke('get_everything')),
      };
    });
    assert.deepEqual(results.value, { value: { a: [1, 2.5, 'x', null, true], big: 9007199254740991 } });
    assert.deepEqual(results.error, { error: 'cannot save config.yaml: No space left on device' });
    assert.match(results.unknown.error, /get_everything/);
  });

  test('delivers 1,000 events from a worker thread in order', async () => {
    const received = await page.evaluate(async () => {
      const seen = [];
      const bridge = window.__MOXTAIL__;
      const done = new Promise((resolve) => {
        bridge.event.listen('probe-burst', (event) => {
          seen.push(event.payload.i);
          if (seen.length === 1000) resolve();
        });
      });
      await bridge.core.invoke('burst', { count: 1000 });
      await done;
      return seen;
    });
    assert.deepEqual(received, Array.from({ length: 1000 }, (_, i) => i));
  });

  test('delivers an event emitted inside a command before the command answers', async () => {
    const order = await page.evaluate(async () => {
      const order = [];
      const bridge = window.__MOXTAIL__;
      const unlisten = await bridge.event.listen('probe-event', (event) => order.push(`event:${event.payload.n}`));
      order.push(`answer:${await bridge.core.invoke('emit_then_answer')}`);
      unlisten();
      return order;
    });
    assert.deepEqual(order, ['event:1', 'answer:done']);
  });

  test('round-trips a 32 MiB byte list', async () => {
    const summary = await page.evaluate(async () => {
      const length = 32 * 1024 * 1024;
      const bytes = new Array(length);
      for (let i = 0; i < length; i += 1) bytes[i] = (i * 31 + (i >> 11)) & 255;
      const back = await window.__MOXTAIL__.core.invoke('echo', { value: bytes });
      let same = back.length === length;
      for (let i = 0; same && i < length; i += 1) same = back[i] === bytes[i];
      return { length: back.length, same };
    });
    assert.deepEqual(summary, { length: 32 * 1024 * 1024, same: true });
  });

  test('allows a window drag and refuses hide', async () => {
    const outcome = await page.evaluate(async () => {
      const current = window.__MOXTAIL__.window.getCurrentWindow();
      const settle = (promise) => promise.then(() => 'resolved', (error) => `rejected: ${error}`);
      return { label: current.label, drag: await settle(current.startDragging()), hide: await settle(current.hide()) };
    });
    assert.equal(outcome.label, 'main');
    assert.notEqual(outcome.drag, 'rejected: window drag could not be started', 'the drag starts');
    assert.match(outcome.hide, /^rejected: window\.hide not allowed/);
  });

  test('keeps pages of another origin out: no navigation, no frames, no bridge', async () => {
    const address = `http://127.0.0.1:${server.address().port}/`;
    await page.evaluate((url) => {
      const frame = document.createElement('iframe');
      frame.src = url;
      document.body.appendChild(frame);
      location.href = url;
    }, address);
    // The app page is still there and still answers.
    const answer = await page.evaluate(() => window.__MOXTAIL__.core.invoke('echo', { value: 'still here' }));
    assert.equal(answer, 'still here');
    assert.equal(page.url(), 'moxtail://app/index.html');
    assert.equal(serverHits, 0);
  });
});

describe('asset route', () => {
  let desktop, home, app, page;
  before(async () => {
    desktop = await startDesktop({ compositor: false });
    home = makeHome();
    const avatars = join(home.dataDir, 'avatars', 'pixel');
    mkdirSync(avatars, { recursive: true });
    copyFileSync(join(root, 'src/host/icon-32.png'), join(avatars, 'spritesheet.png'));
    copyFileSync(join(root, 'src/host/icon-32.png'), join(home.dataDir, 'outside.png'));
    writeFileSync(join(home.dataDir, 'ai-chat-config.json'), '{"token":"secret"}');
    symlinkSync(join(home.dataDir, 'outside.png'), join(avatars, 'escape.png'));
    app = await launchApp(desktop, { home });
    page = await app.page('index.html');
    await page.waitForFunction(() => typeof window.__MOXTAIL__ === 'object');
  });
  after(async () => {
    await app?.stop();
    await desktop?.stop();
    home?.cleanup();
  });

  const load = (url) =>
    page.evaluate(
      (src) =>
        new Promise((resolve) => {
          const image = new Image();
          image.onload = () => {
            const canvas = document.createElement('canvas');
            canvas.width = image.width;
            canvas.height = image.height;
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            try {
              const pixel = context.getImageData(16, 16, 1, 1).data;
              resolve({ loaded: true, width: image.width, alpha: pixel[3] });
            } catch (error) {
              resolve({ loaded: true, tainted: String(error) });
            }
          };
          image.onerror = () => resolve({ loaded: false });
          image.src = src;
        }),
      url,
    );

  test('serves an installed avatar image with an untainted canvas', async () => {
    const url = await page.evaluate((path) => window.__MOXTAIL__.core.convertFileSrc(path), join(home.dataDir, 'avatars/pixel/spritesheet.png'));
    assert.match(url, /^moxtail:\/\/app\/__asset__\//);
    assert.deepEqual(await load(url), { loaded: true, width: 32, alpha: 255 });
  });

  test('refuses files outside the scope, dot-dot paths, encoded dot-dots and symlink escapes', async () => {
    const avatars = join(home.dataDir, 'avatars');
    const cases = {
      outside: await page.evaluate((path) => window.__MOXTAIL__.core.convertFileSrc(path), join(home.dataDir, 'outside.png')),
      dotdot: await page.evaluate((path) => window.__MOXTAIL__.core.convertFileSrc(path), `${avatars}/pixel/../../outside.png`),
      encoded: `moxtail://app/__asset__/${encodeURIComponent(avatars)}%2Fpixel%2F%2e%2e%2F%2e%2e%2Foutside.png`,
      symlink: await page.evaluate((path) => window.__MOXTAIL__.core.convertFileSrc(path), `${avatars}/pixel/escape.png`),
    };
    for (const [name, url] of Object.entries(cases)) assert.deepEqual(await load(url), { loaded: false }, name);
    // XMLHttpRequest, since Qt 6.4's engine has no fetch() for custom schemes. A file inside the scope reads,
    // the secrets beside it do not.
    const read = (path) =>
      page.evaluate(
        (url) =>
          new Promise((resolve) => {
            const request = new XMLHttpRequest();
            request.onload = () => resolve(request.status === 200 ? `read ${request.responseText.length}` : 'refused');
            request.onerror = () => resolve('refused');
            request.open('GET', url);
            request.send();
          }),
        path,
      );
    const urlOf = (path) => page.evaluate((file) => window.__MOXTAIL__.core.convertFileSrc(file), path);
    assert.match(await read(await urlOf(join(home.dataDir, 'avatars/pixel/spritesheet.png'))), /^read \d+/);
    assert.equal(await read(await urlOf(join(home.dataDir, 'ai-chat-config.json'))), 'refused');
  });
});

describe('local storage', () => {
  test('written in one run is read in the next and seen by a second window', async () => {
    const desktop = await startDesktop({ compositor: false });
    const home = makeHome();
    try {
      const withSecond = { MOXTAIL_PROBE_PAGES: 'second=about.html' };
      let app = await launchApp(desktop, { home, exe: probeExe, env: withSecond, pages: ['index.html', 'about.html'] });
      let page = await app.page('index.html');
      await page.evaluate(() => localStorage.setItem('moxtail.test.key', 'kept'));
      const second = await app.page('about.html');
      assert.equal(await second.evaluate(() => localStorage.getItem('moxtail.test.key')), 'kept');
      // The process ends before the call can answer.
      page.evaluate(() => window.__MOXTAIL__.core.invoke('quit')).catch(() => {});
      assert.equal((await app.waitExit(10000))?.code, 0);
      await app.browser.close().catch(() => {});

      app = await launchApp(desktop, { home, exe: probeExe });
      page = await app.page('index.html');
      assert.equal(await page.evaluate(() => localStorage.getItem('moxtail.test.key')), 'kept');
      await app.stop();
    } finally {
      await desktop.stop();
      home.cleanup();
    }
  });
});

describe('start-up without a display', () => {
  test('exits with 101 and says how to run under Xvfb', async () => {
    const env = { ...process.env };
    delete env.DISPLAY;
    const result = await run(exePath, [], { env, timeout: 20000 });
    assert.equal(result.code, 101);
    assert.match(result.stderr, /^error while running Moxtail: /m);
    assert.match(result.stderr, /Xvfb/);
  });
});

describe('page styles', () => {
  test('Tailwind theme colours, opacity modifiers and @property utilities render in the host engine', async () => {
    const desktop = await startDesktop({ compositor: false });
    const home = makeHome();
    const app = await launchApp(desktop, {
      home,
      exe: probeExe,
      env: { MOXTAIL_PROBE_PAGES: 'theme=diagnostics/theme-check.html' },
      pages: ['index.html', 'theme-check.html'],
    });
    try {
      const check = await app.page('diagnostics/theme-check.html');
      await check.waitForFunction(() => document.querySelector('#swatch-property') !== null);
      const id = await waitFor(() => windowId(desktop, 'theme'), { what: 'the theme window' });
      const info = (await run('xwininfo', ['-id', id], { env: desktop.env })).stdout;
      const x = Number(/Absolute upper-left X:\s+(-?\d+)/.exec(info)[1]);
      const y = Number(/Absolute upper-left Y:\s+(-?\d+)/.exec(info)[1]);
      const near = (actual, expected) => actual.every((value, i) => Math.abs(value - expected[i]) <= 3);
      // bg-quib-accent (#ff7a45), bg-black/50 over white (#808080), bg-quib-ink (#1f2430).
      await waitFor(async () => near(await desktop.pixel(x + 50, y + 50), [0xff, 0x7a, 0x45]), { what: 'the theme colour' });
      assert.ok(near(await desktop.pixel(x + 150, y + 50), [0x80, 0x80, 0x80]), 'the opacity modifier');
      assert.ok(near(await desktop.pixel(x + 250, y + 50), [0x1f, 0x24, 0x30]), 'the ink colour');
      // ring-4 is built on @property custom properties: the ring shows the accent colour just outside the swatch.
      assert.ok(near(await desktop.pixel(x + 198, y + 50), [0xff, 0x7a, 0x45]), 'the @property-based ring');
    } finally {
      await app.stop();
      await desktop.stop();
      home.cleanup();
    }
  });
});
