// Finds the frames of a sprite sheet from its pixels: per row, which cells hold a frame and how many empty
// pixel rows lie below the figure's feet. The detection works on RGBA cells; only loadSpriteImage and
// detectSpriteFrameData touch the browser.

export function emptySpriteFrameData(frame, columns = frame.columns, rows = frame.rows) {
  return {
    columns: Math.max(1, Math.floor(columns)),
    rows: Math.max(1, Math.floor(rows)),
    footOffsetY: 0,
    footOffsetsByRow: Array.from({ length: frame.rows }, () => 0),
    framesByRow: Array.from({ length: frame.rows }, (_, row) => (row === 0 ? [0] : [])),
  };
}

function averageCornerPixel(pixels, width, height) {
  const corners = [0, width - 1, (height - 1) * width, height * width - 1];
  const sum = [0, 0, 0, 0];
  for (const corner of corners) {
    for (let channel = 0; channel < 4; channel += 1) sum[channel] += pixels[corner * 4 + channel];
  }
  return sum.map((value) => value / 4);
}

function isVisibleSpritePixel(pixels, index, background) {
  const alpha = pixels[index + 3];
  if (background[3] <= 32) return alpha > 16;
  if (alpha <= 12) return false;
  const colour = Math.abs(pixels[index] - background[0]) + Math.abs(pixels[index + 1] - background[1])
    + Math.abs(pixels[index + 2] - background[2]);
  return colour > 52 || Math.abs(alpha - background[3]) > 24;
}

function minimumVisiblePixelsFor(width, height) {
  return Math.max(96, Math.floor(width * height * 0.006));
}

function visibleBottom(pixels, width, height, background) {
  const needed = Math.max(2, Math.floor(width * 0.01));
  for (let y = height - 1; y >= 0; y -= 1) {
    let count = 0;
    for (let x = 0; x < width; x += 1) {
      if (isVisibleSpritePixel(pixels, (y * width + x) * 4, background) && ++count >= needed) return y;
    }
  }
  return null;
}

function frameContentMetrics(pixels, width, height) {
  const background = averageCornerPixel(pixels, width, height);
  const minimumVisiblePixels = minimumVisiblePixelsFor(width, height);
  const insetX = Math.max(2, Math.floor(width * 0.02));
  const insetY = Math.max(2, Math.floor(height * 0.02));
  let visiblePixels = 0;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -1;
  let maxY = -1;
  for (let y = insetY; y <= height - insetY - 1; y += 1) {
    for (let x = insetX; x <= width - insetX - 1; x += 1) {
      if (!isVisibleSpritePixel(pixels, (y * width + x) * 4, background)) continue;
      visiblePixels += 1;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  const seen = visiblePixels > 0;
  const bottom = seen ? visibleBottom(pixels, width, height, background) : null;
  const contentWidth = seen ? maxX - minX + 1 : 0;
  const contentHeight = seen ? maxY - minY + 1 : 0;
  return {
    visiblePixels,
    minimumVisiblePixels,
    minY: seen ? minY : 0,
    maxY: seen ? maxY : -1,
    bottomGap: bottom === null ? 0 : Math.max(0, height - 1 - bottom),
    contentWidth,
    contentHeight,
    visibleDensity: seen ? visiblePixels / Math.max(1, contentWidth * contentHeight) : 0,
    wholeFrameRatio: visiblePixels / Math.max(1, width * height),
  };
}

function frameHasContent(metrics, rowPeak, frame) {
  return metrics.visiblePixels >= Math.max(metrics.minimumVisiblePixels, rowPeak.visiblePixels * 0.16)
    && metrics.wholeFrameRatio >= Math.max(0.004, rowPeak.wholeFrameRatio * 0.18)
    && metrics.visibleDensity >= 0.025
    && metrics.contentWidth >= frame.width * 0.08
    && metrics.contentHeight >= frame.height * 0.08;
}

function longestContiguousRun(columns) {
  if (columns.length <= 1) return columns.slice();
  let best = [];
  let current = [];
  for (const column of columns) {
    current = current.length > 0 && column === current[current.length - 1] + 1 ? [...current, column] : [column];
    if (current.length > best.length) best = current;
  }
  return best;
}

function detectRowFrames(readCell, row, availableColumns, frame) {
  const cells = [];
  for (let column = 0; column < availableColumns; column += 1) {
    const pixels = readCell(column * frame.width, row * frame.height, frame.width, frame.height);
    cells.push(frameContentMetrics(pixels, frame.width, frame.height));
  }
  let peak = { visiblePixels: 0, wholeFrameRatio: 0 };
  for (const metrics of cells) if (metrics.visiblePixels > peak.visiblePixels) peak = metrics;
  if (peak.visiblePixels < minimumVisiblePixelsFor(frame.width, frame.height)) return { frames: [], gaps: [] };
  const kept = [];
  for (let column = 0; column < cells.length; column += 1) {
    if (frameHasContent(cells[column], peak, frame)) kept.push(column);
  }
  return { frames: longestContiguousRun(kept), gaps: kept.map((column) => cells[column].bottomGap) };
}

// The frame data of a sheet of naturalWidth x naturalHeight whose cells readCell(x, y, width, height) answers
// as RGBA bytes. Pure: the pages pass a canvas reader, the tests a buffer.
export function spriteFrameDataFromCells(readCell, naturalWidth, naturalHeight, frame) {
  const availableColumns = Math.min(frame.columns, Math.floor(naturalWidth / frame.width));
  const availableRows = Math.min(frame.rows, Math.floor(naturalHeight / frame.height));
  if (availableColumns < 1 || availableRows < 1) return null;
  const footOffsetsByRow = [];
  const framesByRow = [];
  const allGaps = [];
  for (let row = 0; row < frame.rows; row += 1) {
    if (row >= availableRows) {
      framesByRow.push([]);
      footOffsetsByRow.push(0);
      continue;
    }
    const { frames, gaps } = detectRowFrames(readCell, row, availableColumns, frame);
    framesByRow.push(frames);
    footOffsetsByRow.push(gaps.length > 0 ? Math.min(...gaps) : 0);
    allGaps.push(...gaps);
  }
  return {
    columns: availableColumns,
    rows: availableRows,
    footOffsetY: allGaps.length > 0 ? Math.min(...allGaps) : 0,
    footOffsetsByRow,
    framesByRow,
  };
}

function loadImageElement(src) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.decoding = 'async';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`Failed to load ${src}`));
    image.src = src;
  });
}

async function loadSpriteImage(src) {
  if (!src) throw new Error('No spritesheet source');
  let objectUrl = null;
  if (!src.startsWith('./') && !src.startsWith('data:') && !src.startsWith('blob:')) {
    try {
      const response = await fetch(src);
      if (response.ok) objectUrl = URL.createObjectURL(await response.blob());
    } catch (error) {
      console.debug('sprite blob preload skipped:', error);
    }
  }
  try {
    const image = await loadImageElement(objectUrl ?? src);
    await image.decode().catch(() => {});
    return { image, objectUrl };
  } catch {
    if (objectUrl) URL.revokeObjectURL(objectUrl);
    throw new Error(`Failed to load ${src}`);
  }
}

export async function detectSpriteFrameData(src, frame) {
  if (!src) return emptySpriteFrameData(frame);
  const { image, objectUrl } = await loadSpriteImage(src);
  const release = () => {
    if (objectUrl) URL.revokeObjectURL(objectUrl);
  };
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  if (Math.min(frame.columns, Math.floor(width / frame.width)) < 1
    || Math.min(frame.rows, Math.floor(height / frame.height)) < 1) {
    release();
    console.warn('spritesheet is smaller than one configured frame');
    return emptySpriteFrameData(frame, 1, 1);
  }
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(image, 0, 0);
  release();
  return spriteFrameDataFromCells((x, y, w, h) => context.getImageData(x, y, w, h).data, width, height, frame);
}
