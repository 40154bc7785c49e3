import { describe, expect, it } from 'vitest';
import { emptySpriteFrameData, spriteFrameDataFromCells } from './spritesheet.js';

const FRAME = { width: 192, height: 208, columns: 8, rows: 9 };

// A sheet as one RGBA buffer, filled with a background colour.
function makeSheet(columns, rows, background = [0, 0, 0, 0], frame = FRAME) {
  const width = columns * frame.width;
  const height = rows * frame.height;
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i += 1) data.set(background, i * 4);
  return { width, height, data };
}

function fillRect(sheet, x, y, width, height, rgba) {
  for (let row = y; row < y + height; row += 1) {
    for (let column = x; column < x + width; column += 1) sheet.data.set(rgba, (row * sheet.width + column) * 4);
  }
}

// A figure of about `pixels` visible pixels standing `gap` rows above the bottom of cell (column, row).
function figure(sheet, column, row, { width = 60, height = 100, gap = 0, rgba = [200, 80, 80, 255] } = {}) {
  const x = column * FRAME.width + 60;
  const y = (row + 1) * FRAME.height - gap - height;
  fillRect(sheet, x, y, width, height, rgba);
}

function detect(sheet, frame = FRAME) {
  const readCell = (x, y, width, height) => {
    const cell = new Uint8ClampedArray(width * height * 4);
    for (let row = 0; row < height; row += 1) {
      const start = ((y + row) * sheet.width + x) * 4;
      cell.set(sheet.data.subarray(start, start + width * 4), row * width * 4);
    }
    return cell;
  };
  return spriteFrameDataFromCells(readCell, sheet.width, sheet.height, frame);
}

describe('emptySpriteFrameData', () => {
  it('holds frame 0 of row 0 only', () => {
    expect(emptySpriteFrameData(FRAME, 1.7, 0)).toEqual({
      columns: 1, rows: 1, footOffsetY: 0, footOffsetsByRow: [0, 0, 0, 0, 0, 0, 0, 0, 0],
      framesByRow: [[0], [], [], [], [], [], [], [], []],
    });
  });
});

describe('spriteFrameDataFromCells', () => {
  it('finds six columns and nine rows on a Dazo-sized sheet', () => {
    const sheet = makeSheet(6, 9);
    for (let column = 0; column < 6; column += 1) figure(sheet, column, 0, { gap: 5 });
    figure(sheet, 0, 4, { gap: 30 });
    figure(sheet, 1, 4, { gap: 9 });
    const data = detect(sheet);
    expect(data.columns).toBe(6);
    expect(data.rows).toBe(9);
    expect(data.framesByRow[0]).toEqual([0, 1, 2, 3, 4, 5]);
    expect(data.framesByRow[4]).toEqual([0, 1]);
    expect(data.footOffsetsByRow).toEqual([5, 0, 0, 0, 9, 0, 0, 0, 0]);
    expect(data.footOffsetY).toBe(5);
  });

  it('answers null for a sheet smaller than one cell', () => {
    expect(detect({ width: 150, height: 400, data: new Uint8ClampedArray(150 * 400 * 4) })).toBeNull();
  });

  it('needs 239 visible pixels in the fullest cell of a row', () => {
    const sheet = makeSheet(2, 2);
    fillRect(sheet, 40, 40, 14, 17, [255, 0, 0, 255]); // 238 pixels in row 0
    fillRect(sheet, 40, 250, 16, 17, [255, 0, 0, 255]); // 272 pixels in row 1
    expect(detect(sheet).framesByRow.slice(0, 2)).toEqual([[], [0]]);
  });

  it.each([
    [[0, 1, 2, 4, 5], [0, 1, 2]],
    [[0, 1, 3, 4], [0, 1]],
    [[3], [3]],
    [[1, 2, 4, 5, 6], [4, 5, 6]],
  ])('keeps the longest run of passing cells %j', (cells, frames) => {
    const sheet = makeSheet(8, 1);
    for (const column of cells) figure(sheet, column, 0);
    expect(detect(sheet).framesByRow[0]).toEqual(frames);
  });

  it('drops cells below the count, ratio and size thresholds and splits the row there', () => {
    const sheet = makeSheet(8, 1);
    figure(sheet, 0, 0); // 6000 pixels, the peak
    figure(sheet, 1, 0, { width: 60, height: 17 }); // 1020 = 17 %: passes 16 % but fails 18 %
    figure(sheet, 2, 0);
    figure(sheet, 3, 0);
    figure(sheet, 4, 0, { width: 15, height: 100 }); // narrower than 15.36 pixels
    figure(sheet, 5, 0, { width: 60, height: 19 }); // 1140 = 19 %: passes both
    figure(sheet, 6, 0);
    // runs [0], [2, 3] and [5, 6]: the left one of the two longest wins
    expect(detect(sheet).framesByRow[0]).toEqual([2, 3]);
  });

  it('counts the gaps of every passing cell, also outside the kept run', () => {
    const sheet = makeSheet(8, 1);
    figure(sheet, 0, 0, { gap: 12 });
    figure(sheet, 2, 0, { gap: 3 });
    figure(sheet, 3, 0, { gap: 12 });
    const data = detect(sheet);
    expect(data.framesByRow[0]).toEqual([2, 3]);
    expect(data.footOffsetsByRow[0]).toBe(3);
  });

  it('tells figure from an opaque white background by colour and alpha distance', () => {
    const white = [255, 255, 255, 255];
    const near = makeSheet(1, 1, white);
    figure(near, 0, 0, { rgba: [238, 238, 238, 232] }); // 51 colour, 23 alpha: background
    expect(detect(near).framesByRow[0]).toEqual([]);
    const far = makeSheet(1, 1, white);
    figure(far, 0, 0, { rgba: [236, 238, 238, 255] }); // 53 colour: visible
    expect(detect(far).framesByRow[0]).toEqual([0]);
    const faint = makeSheet(1, 1, white);
    figure(faint, 0, 0, { rgba: [0, 0, 0, 12] }); // too transparent to count
    expect(detect(faint).framesByRow[0]).toEqual([]);
  });

  it('counts any pixel with alpha 17 or more on a transparent sheet', () => {
    const visible = makeSheet(1, 1);
    figure(visible, 0, 0, { rgba: [0, 0, 0, 17] });
    const hidden = makeSheet(1, 1);
    figure(hidden, 0, 0, { rgba: [255, 255, 255, 16] });
    expect(detect(visible).framesByRow[0]).toEqual([0]);
    expect(detect(hidden).framesByRow[0]).toEqual([]);
  });

  it('measures the bottom from the first pixel row with two visible pixels', () => {
    const sheet = makeSheet(1, 1);
    figure(sheet, 0, 0, { gap: 10 });
    fillRect(sheet, 5, 205, 1, 1, [0, 0, 0, 255]); // a lone pixel below the feet does not count
    expect(detect(sheet).footOffsetsByRow[0]).toBe(10);
    fillRect(sheet, 5, 206, 2, 1, [0, 0, 0, 255]); // two pixels in the margin do
    expect(detect(sheet).footOffsetsByRow[0]).toBe(1);
  });

  it('reads only the usable rows and columns of a larger grid', () => {
    const sheet = makeSheet(3, 2);
    figure(sheet, 2, 1);
    const data = detect(sheet, { ...FRAME, columns: 2 });
    expect(data.columns).toBe(2);
    expect(data.rows).toBe(2);
    expect(data.framesByRow[1]).toEqual([]);
  });
});
