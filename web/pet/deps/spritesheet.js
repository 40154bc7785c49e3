// Stand-in for shared/spritesheet.js until it lands: every cell the image holds counts as a frame.
export function emptySpriteFrameData(frame, columns = frame.columns, rows = frame.rows) {
  const rowCount = Math.max(1, Math.floor(frame.rows));
  return {
    columns: Math.max(1, Math.floor(columns)),
    rows: Math.max(1, Math.floor(rows)),
    footOffsetY: 0,
    footOffsetsByRow: new Array(rowCount).fill(0),
    framesByRow: Array.from({ length: rowCount }, (_, row) => (row === 0 ? [0] : [])),
  };
}

function loadImage(src) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`Failed to load ${src}`));
    image.src = src;
  });
}

export async function detectSpriteFrameData(src, frame) {
  if (!src) return emptySpriteFrameData(frame);
  const image = await loadImage(src);
  const columns = Math.min(frame.columns, Math.floor(image.naturalWidth / frame.width));
  const rows = Math.min(frame.rows, Math.floor(image.naturalHeight / frame.height));
  if (columns < 1 || rows < 1) return emptySpriteFrameData(frame, 1, 1);
  return {
    columns,
    rows,
    footOffsetY: 0,
    footOffsetsByRow: new Array(frame.rows).fill(0),
    framesByRow: Array.from({ length: frame.rows }, (_, row) =>
      row < rows ? Array.from({ length: columns }, (_, column) => column) : []),
  };
}
