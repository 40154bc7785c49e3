// The avatar library from the real pet page: a pack installed with upload_avatar is listed, its sheet loads
// through the asset route into an untainted canvas and its frames are found there; remove_avatar removes it;
// a file that is not a ZIP archive is refused and installs nothing.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDesktop, makeHome, launchApp, root, readJson } from './desktop.mjs';
import { SURFACE_PAGES, invoke as invokeOn, buildPack } from './helpers.mjs';

const SHEET = 'assets/Duvi/spritesheet.webp';

describe('avatar packs', () => {
  let desktop, home, app, page, scratch;
  before(async () => {
    desktop = await startDesktop({ compositor: false });
    home = makeHome();
    scratch = mkdtempSync(join(tmpdir(), 'moxtail-packs-'));
    app = await launchApp(desktop, { home, pages: SURFACE_PAGES });
    page = await app.page('index.html');
    await page.waitForFunction(() => typeof window.__MOXTAIL__ === 'object');
  });
  after(async () => {
    await app?.stop();
    await desktop?.stop();
    home?.cleanup();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  const invoke = (name, args) => invokeOn(page, name, args);
  const upload = (originalName, bytes) => invoke('upload_avatar', { originalName, bytes: Array.from(bytes) });

  test('installs a pack, serves its sheet to an untainted canvas, finds its frames and removes it', async () => {
    const bytes = await buildPack(scratch, {
      id: ' Fox_1 ',
      displayName: 'Fox',
      description: ' A quick fox ',
      spritesheetPath: 'images/sheet.webp',
    }, join(root, 'web/public', SHEET));
    const installed = await upload('fox.ZIP', bytes);
    const folder = join(home.dataDir, 'avatars', 'Fox_1');
    const sheetPath = join(folder, 'spritesheet.webp');
    assert.equal(installed.error, undefined);
    const info = installed.value;
    assert.deepEqual(Object.keys(info), ['id', 'name', 'description', 'path', 'built_in', 'version']);
    assert.deepEqual({ ...info, version: 0 }, {
      id: 'Fox_1', name: 'Fox', description: 'A quick fox', path: sheetPath, built_in: false, version: 0,
    });
    assert.ok(info.version > 0, `version ${info.version}`);
    assert.deepEqual(readFileSync(sheetPath), readFileSync(join(root, 'web/public', SHEET)));
    assert.deepEqual(await invoke('list_avatars'), { value: [info] });

    const config = (await invoke('get_config')).value;
    const seen = await page.evaluate(async ({ path, version, frame }) => {
      const url = `${window.__MOXTAIL__.core.convertFileSrc(path)}?v=${version}`;
      // The image element itself, as the page gets it when the blob preload is skipped.
      const direct = await new Promise((resolve) => {
        const image = new Image();
        image.crossOrigin = 'anonymous';
        image.onload = () => {
          const canvas = document.createElement('canvas');
          canvas.width = image.naturalWidth;
          canvas.height = image.naturalHeight;
          const context = canvas.getContext('2d');
          context.drawImage(image, 0, 0);
          try {
            const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
            let opaque = 0;
            for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 16) opaque += 1;
            resolve({ width: image.naturalWidth, height: image.naturalHeight, opaque: opaque > 0 });
          } catch (error) {
            resolve({ tainted: String(error) });
          }
        };
        image.onerror = () => resolve({ failed: true });
        image.src = url;
      });
      const { detectSpriteFrameData } = await import('/shared/spritesheet.js');
      return { url, direct, frames: await detectSpriteFrameData(url, frame) };
    }, { path: info.path, version: info.version, frame: config.frame });
    assert.match(seen.url, /^moxtail:\/\/app\/__asset__\//);
    assert.deepEqual(seen.direct, { width: 1536, height: 1872, opaque: true });
    assert.deepEqual(seen.frames, readJson(join(root, 'tools/sprites/expected-frames.json'))[SHEET]);

    const removed = await invoke('remove_avatar', { avatarId: 'Fox_1' });
    assert.equal(removed.error, undefined);
    assert.equal(removed.value.avatar.active_id, config.avatar.active_id);
    assert.equal(existsSync(folder), false);
    assert.deepEqual(await invoke('list_avatars'), { value: [] });
  });

  test('refuses a file that is not a ZIP archive and installs nothing', async () => {
    const answer = await upload('not-a-pack.zip', Buffer.from('this is not a zip archive at all'));
    assert.deepEqual(answer, { error: 'ZIP 读取失败: Not a zip archive' });
    assert.deepEqual(readdirSync(join(home.dataDir, 'avatars')), []);
    assert.deepEqual(await invoke('list_avatars'), { value: [] });
  });
});
