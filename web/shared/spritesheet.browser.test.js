// The shipped sheets, decoded by a real browser engine and measured by the pages' own detection, must hold the
// frames and foot offsets that their generator drew (tools/sprites/expected-frames.json).
import { readFileSync } from 'node:fs';
import { resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const assets = resolve(here, '../public');
const expected = JSON.parse(readFileSync(resolve(here, '../../tools/sprites/expected-frames.json'), 'utf8'));
const FRAME = { width: 192, height: 208, columns: 8, rows: 9 };

const SHEETS = [
  ['assets/Duvi/spritesheet.webp', 1536, 'VP8L'],
  ['assets/Davud/spritesheet.webp', 1536, 'VP8L'],
  ['assets/Verovi/spritesheet.webp', 1344, 'ALPH'],
  ['assets/Dazo/spritesheet.webp', 1152, 'ALPH'],
  ['assets/spritesheet.webp', 1536, 'VP8L'],
];

let browser;
let page;

beforeAll(async () => {
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
  page = await browser.newPage();
  const source = readFileSync(resolve(here, 'spritesheet.js'), 'utf8');
  await page.setContent(`<script type="module">${source}\nwindow.detectSpriteFrameData = detectSpriteFrameData;</script>`);
  await page.waitForFunction(() => typeof window.detectSpriteFrameData === 'function');
}, 60000);

afterAll(async () => {
  await browser?.close();
});

describe('shipped sprite sheets', () => {
  it.each(SHEETS)('%s', async (path, width, encoding) => {
    const bytes = readFileSync(resolve(assets, path));
    expect(bytes.subarray(0, 4).toString('latin1')).toBe('RIFF');
    expect(bytes.subarray(8, 12).toString('latin1')).toBe('WEBP');
    // lossless sheets are one VP8L chunk; lossy ones carry their alpha in an ALPH chunk, compressed losslessly
    expect(bytes.subarray(12, 16).toString('latin1')).toBe(encoding === 'VP8L' ? 'VP8L' : 'VP8X');
    if (encoding === 'ALPH') {
      expect(bytes.subarray(30, 34).toString('latin1')).toBe('ALPH');
      expect(bytes[38] & 0x03).toBe(1);
      expect((bytes[38] >> 4) & 0x03).toBe(0);
    }
    const dataUrl = `data:image/webp;base64,${bytes.toString('base64')}`;
    const result = await page.evaluate(async ({ src, frame }) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const data = await window.detectSpriteFrameData(src, frame);
      return { width: image.naturalWidth, height: image.naturalHeight, data };
    }, { src: dataUrl, frame: FRAME });
    expect([result.width, result.height]).toEqual([width, 1872]);
    expect(result.data).toEqual(expected[path]);
    expect(result.data.columns).toBe(width / 192);
    expect(result.data.framesByRow.every((frames) => frames.length >= 5)).toBe(true);
  }, 60000);
});
