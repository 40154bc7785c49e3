// Installing a 30 MiB avatar pack from the pet page with upload_avatar: the time of the call and the peak
// extra memory of the app's process tree while it runs.
import { mkdirSync, writeFileSync, mkdtempSync, rmSync, openSync, writeSync, closeSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDesktop, makeHome, launchApp, sleep } from '../e2e/desktop.mjs';
import { SURFACE_PAGES, buildPack, treeMemory } from '../e2e/helpers.mjs';

const PACK_BYTES = 30 * 1024 * 1024;

// A sheet that passes the WebP test, filled with random bytes so the stored pack is the size asked for.
function writeSheet(path, size) {
  const file = openSync(path, 'w');
  const header = Buffer.alloc(12);
  header.write('RIFF', 0, 'latin1');
  header.writeUInt32LE(size - 8, 4);
  header.write('WEBP', 8, 'latin1');
  writeSync(file, header);
  for (let left = size - 12; left > 0; left -= 1 << 20) writeSync(file, randomBytes(Math.min(left, 1 << 20)));
  closeSync(file);
}

const mib = (kb) => (kb / 1024).toFixed(1);

const desktop = await startDesktop({ compositor: false });
const home = makeHome();
const scratch = mkdtempSync(join(tmpdir(), 'moxtail-bench-pack-'));
try {
  const manifest = { id: 'big', displayName: 'Big', description: '', spritesheetPath: 'spritesheet.webp' };
  const sheet = join(scratch, 'spritesheet.webp');
  // The zip's own headers take a few hundred bytes of the 30 MiB.
  writeSheet(sheet, PACK_BYTES - 400);
  const pack = await buildPack(scratch, manifest, sheet, { stored: true });
  // The page reads the pack through the asset route, from a folder of the avatars folder without a sheet.
  const source = join(home.dataDir, 'avatars', 'bench-source');
  mkdirSync(source, { recursive: true });
  writeFileSync(join(source, 'pack.zip'), pack);

  const app = await launchApp(desktop, { home, pages: SURFACE_PAGES });
  const page = await app.page('index.html');
  await page.waitForFunction(() => typeof window.__MOXTAIL__ === 'object');
  // XMLHttpRequest: Qt 6.4's engine refuses fetch() on the app's own scheme.
  await page.evaluate(
    (path) =>
      new Promise((done, refuse) => {
        const request = new XMLHttpRequest();
        request.open('GET', window.__MOXTAIL__.core.convertFileSrc(path));
        request.responseType = 'arraybuffer';
        request.onload = () => done((window.benchPack = new Uint8Array(request.response)).length);
        request.onerror = () => refuse(new Error('the pack did not load'));
        request.send();
      }),
    join(source, 'pack.zip'),
  );
  await sleep(2000);
  const baseline = treeMemory(app.child.pid);
  let peak = { ...baseline };
  let polling = true;
  const poller = (async () => {
    while (polling) {
      const now = treeMemory(app.child.pid);
      peak = { pss: Math.max(peak.pss, now.pss), rss: Math.max(peak.rss, now.rss) };
      await sleep(20);
    }
  })();
  // The caller's own part before the bridge sees anything: the array of numbers the settings page builds.
  const arrayMs = await page.evaluate(() => {
    const start = performance.now();
    return Array.from(window.benchPack).length > 0 ? performance.now() - start : 0;
  });
  const result = await page.evaluate(async () => {
    const start = performance.now();
    try {
      const info = await window.__MOXTAIL__.core.invoke('upload_avatar', {
        originalName: 'big.zip',
        bytes: Array.from(window.benchPack),
      });
      return { ms: performance.now() - start, id: info.id };
    } catch (error) {
      return { ms: performance.now() - start, error: String(error) };
    }
  });
  polling = false;
  await poller;
  const after = treeMemory(app.child.pid);
  if (result.error) console.log(`upload_avatar failed: ${result.error}`);
  console.log(`upload_avatar of a ${mib(pack.length / 1024)} MiB pack: ${(result.ms / 1000).toFixed(2)} s, installed as ${result.id ?? 'nothing'}`);
  console.log(`  of which building the array of numbers in the page alone takes about ${(arrayMs / 1000).toFixed(2)} s`);
  console.log(
    `app process tree: baseline PSS ${mib(baseline.pss)} MiB, RSS ${mib(baseline.rss)} MiB; ` +
      `peak extra PSS ${mib(peak.pss - baseline.pss)} MiB, RSS ${mib(peak.rss - baseline.rss)} MiB; ` +
      `extra after the call PSS ${mib(after.pss - baseline.pss)} MiB`,
  );
  await app.stop();
} finally {
  await desktop.stop();
  home.cleanup();
  rmSync(scratch, { recursive: true, force: true });
}
