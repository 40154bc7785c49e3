// The reference of the pet's CPU benchmark: one 192 x 208 sprite whose frame a timer changes, nothing else.
// ?fps= sets the frame rate (12 by default), ?row= the sheet row.
const query = new URLSearchParams(location.search);
const fps = Number(query.get('fps')) || 12;
const row = Number(query.get('row')) || 0;
const sprite = document.getElementById('sprite');
let column = 0;
setInterval(() => {
  column = (column + 1) % 8;
  sprite.style.backgroundPosition = `${-column * 192}px ${-row * 208}px`;
  sprite.dataset.frame = `${row}:${column}`;
}, 1000 / fps);
