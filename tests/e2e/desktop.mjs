// The test desktop: Xvfb with openbox, xcompmgr and, on request, trayer; the real executable launched with
// its own HOME and XDG folders and remote debugging on loopback; Playwright attached over the DevTools
// protocol. Every wait is on a condition with a deadline.
import { spawn, execFile } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync, readFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
const require = createRequire(join(root, 'web', 'package.json'));
const { chromium } = require('playwright-core');

export const buildDir = process.env.MOXTAIL_BUILD || join(root, 'build');
export const exePath = process.env.MOXTAIL_EXE || join(buildDir, 'src/main/moxtail');
const probePath = join(buildDir, 'tests/x11_probe');

export function sleep(ms) {
  return new Promise((done) => setTimeout(done, ms));
}

// Polls check() until it returns a truthy value or the deadline passes.
export async function waitFor(check, { timeout = 15000, interval = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last instanceof Error ? `: ${last.message}` : ''}`);
    await sleep(interval);
  }
}

export function run(command, args, options = {}) {
  return new Promise((done) => {
    execFile(command, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024, ...options }, (error, stdout, stderr) =>
      done({ code: error ? (typeof error.code === 'number' ? error.code : 1) : 0, stdout, stderr }),
    );
  });
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

function startXvfb(width, height) {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '+extension', 'RANDR'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done({ xvfb, display: `:${text.trim()}` });
    });
    xvfb.on('exit', (code) => fail(new Error(`Xvfb exited with ${code}`)));
  });
}

// Starts a desktop. Options: tray (start trayer), compositor (default true), width, height.
export async function startDesktop({ tray = false, compositor = true, width = 1280, height = 800 } = {}) {
  const { xvfb, display } = await startXvfb(width, height);
  const env = { ...process.env, DISPLAY: display };
  delete env.WAYLAND_DISPLAY;
  const children = [xvfb];
  const probe = (...args) => run(probePath, args, { env });
  const wm = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' });
  children.push(wm);
  await waitFor(async () => (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env })).stdout.includes('window id'), {
    what: 'openbox',
  });
  if (compositor) {
    children.push(spawn('xcompmgr', [], { env, stdio: 'ignore' }));
    await waitFor(async () => (await probe('owner', '_NET_WM_CM_S0')).code === 0, { what: 'xcompmgr' });
  }
  if (tray) {
    children.push(
      spawn('trayer', ['--edge', 'bottom', '--align', 'right', '--widthtype', 'pixel', '--width', '120', '--height', '28', '--SetDockType', 'true'], {
        env,
        stdio: 'ignore',
      }),
    );
    await waitFor(async () => (await probe('owner', '_NET_SYSTEM_TRAY_S0')).code === 0, { what: 'trayer' });
  }
  return {
    display,
    env,
    width,
    height,
    probe,
    async screenshot(path) {
      const result = await run('import', ['-window', 'root', path], { env });
      if (result.code !== 0) throw new Error(`screenshot failed: ${result.stderr}`);
      return path;
    },
    // The RGB of one root-window pixel.
    async pixel(x, y) {
      const result = await run('import', ['-window', 'root', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'rgb:-'], {
        env,
        encoding: 'buffer',
      });
      const bytes = result.stdout;
      return [bytes[0], bytes[1], bytes[2]];
    },
    async stop() {
      for (const child of children.reverse()) child.kill('SIGTERM');
      const ended = (child) => child.exitCode !== null || child.signalCode !== null;
      await Promise.all(children.map((child) => (ended(child) ? null : new Promise((done) => child.once('exit', done)))));
    },
  };
}

// A fresh HOME with XDG folders, removed by cleanup().
export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'moxtail-home-'));
  for (const dir of ['.local/share', '.config', '.cache', 'run']) mkdirSync(join(home, dir), { recursive: true, mode: 0o700 });
  return {
    home,
    dataDir: join(home, '.local/share/com.moxtail.mvp'),
    writeConfig(text) {
      mkdirSync(join(home, '.local/share/com.moxtail.mvp'), { recursive: true });
      writeFileSync(join(home, '.local/share/com.moxtail.mvp/config.yaml'), text);
    },
    cleanup() {
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// Launches the executable on the desktop. Options: home (from makeHome), exe, env, connect (attach
// Playwright, default true), pages (page names that must exist before Playwright attaches: a page created
// while Playwright is attached stays paused for the debugger in Qt 6.4's engine, and with one renderer for
// the whole site that stalls every page).
export async function launchApp(desktop, { home, exe = exePath, env = {}, connect = true, pages = ['index.html'] } = {}) {
  const port = await freePort();
  const childEnv = {
    ...desktop.env,
    HOME: home.home,
    XDG_DATA_HOME: join(home.home, '.local/share'),
    XDG_CONFIG_HOME: join(home.home, '.config'),
    XDG_CACHE_HOME: join(home.home, '.cache'),
    XDG_RUNTIME_DIR: join(home.home, 'run'),
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    QT_QPA_PLATFORM: 'xcb',
    LANG: 'en_US.UTF-8',
    ...env,
  };
  if (process.getuid && process.getuid() === 0) childEnv.QTWEBENGINE_DISABLE_SANDBOX = '1';
  const child = spawn(exe, [], { env: childEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  let stdout = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
    if (process.env.MOXTAIL_E2E_VERBOSE) process.stderr.write(chunk);
  });
  child.stdout.on('data', (chunk) => (stdout += chunk));
  const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  const app = {
    child,
    port,
    env: childEnv,
    browser: null,
    get stderr() {
      return stderr;
    },
    get stdout() {
      return stdout;
    },
    exited,
    async waitExit(timeout = 10000) {
      let timer;
      const result = await Promise.race([exited, new Promise((done) => (timer = setTimeout(() => done(null), timeout)))]);
      clearTimeout(timer);
      return result;
    },
    // The Playwright page whose URL ends with the page name (e.g. 'index.html').
    async page(name, { timeout = 20000 } = {}) {
      return waitFor(
        () => {
          for (const context of app.browser.contexts())
            for (const page of context.pages()) if (page.url().endsWith(`/${name}`)) return page;
          return null;
        },
        { timeout, what: `page ${name}` },
      );
    },
    async stop() {
      if (app.browser) await app.browser.close().catch(() => {});
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        if (!(await app.waitExit(5000))) {
          child.kill('SIGKILL');
          await exited;
        }
      }
    },
  };
  if (connect) {
    let early = null;
    exited.then((result) => (early = result));
    await waitFor(
      async () => {
        if (early) throw new Error(`moxtail exited early (${JSON.stringify(early)}): ${stderr}`);
        const response = await fetch(`http://127.0.0.1:${port}/json/list`);
        if (!response.ok) return false;
        const urls = (await response.json()).map((target) => target.url);
        return pages.every((name) => urls.some((url) => url.endsWith(`/${name}`)));
      },
      { timeout: 30000, what: 'remote debugging' },
    );
    app.browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
  }
  return app;
}

// The X window id of the window with that title, via the probe.
export async function windowId(desktop, title) {
  const result = await desktop.probe('window', title);
  return result.code === 0 ? result.stdout.trim() : null;
}

export async function xprop(desktop, id, property) {
  return (await run('xprop', ['-id', id, property], { env: desktop.env })).stdout;
}

export function readJson(path) {
  return existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')) : null;
}

// The centre of the app's icon inside trayer's panel, or null while it is not docked.
export async function trayIconCentre(desktop) {
  const lines = (await run('xwininfo', ['-root', '-tree'], { env: desktop.env })).stdout.split('\n');
  const panel = lines.findIndex((line) => line.includes('"panel": ("panel" "trayer")'));
  if (panel < 0) return null;
  for (const line of lines.slice(panel + 1)) {
    const match = /"Moxtail": \("moxtail" "Moxtail"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)/.exec(line);
    if (match) {
      const [width, height, x, y] = match.slice(1).map(Number);
      return width > 1 && height > 1 ? { x: x + Math.floor(width / 2), y: y + Math.floor(height / 2) } : null;
    }
  }
  return null;
}

// Chooses Quit, the last item of the tray menu, with the pointer and the keyboard, and returns the exit result
// if the process ended within two seconds of the choice (else null). beforeChoice runs while the menu is open.
export async function quitThroughTray(desktop, app, beforeChoice = async () => {}) {
  const centre = await waitFor(() => trayIconCentre(desktop), { what: 'the tray icon' });
  const visible = async () =>
    (await run('xdotool', ['search', '--onlyvisible', '--class', 'moxtail'], { env: desktop.env })).stdout.trim().split('\n').filter(Boolean);
  const before = new Set(await visible());
  await run('xdotool', ['mousemove', String(centre.x), String(centre.y), 'click', '3'], { env: desktop.env });
  // The menu is the new window that opens at the pointer.
  const menuShown = async () => {
    for (const id of await visible()) {
      if (before.has(id)) continue;
      const info = (await run('xwininfo', ['-id', id], { env: desktop.env })).stdout;
      const [x, y, width, height] = [/Absolute upper-left X:\s+(-?\d+)/, /Absolute upper-left Y:\s+(-?\d+)/, /Width: (\d+)/, /Height: (\d+)/].map(
        (pattern) => Number(pattern.exec(info)?.[1]),
      );
      const dx = Math.max(x - centre.x, 0, centre.x - (x + width));
      const dy = Math.max(y - centre.y, 0, centre.y - (y + height));
      if (width > 1 && height > 1 && dx <= 40 && dy <= 40) return true;
    }
    return false;
  };
  await waitFor(menuShown, { what: 'the tray menu' });
  await beforeChoice();
  await run('xdotool', ['key', 'Up', 'Return'], { env: desktop.env });
  return app.waitExit(2000);
}
