// Shared by the pet's end-to-end tests and its benchmark: configurations that fix what the pet does, and
// the ways to watch its window.
import { run } from './desktop.mjs';

// The pet window and the seven surface windows the app creates hidden at start-up.
export const ALL_PAGES = [
  'index.html', 'menu.html', 'play-menu.html', 'deda-chat.html', 'screen-osd.html', 'help.html', 'about.html',
  'notifications.html',
];

const NO_JUMPS = `  local_jump_probability: 0
  arc_jump_probability: 0
  platform_switch_probability: 0
  floor_jump_probability: 0
  free_rest_chatter_probability: 0
`;

// Never rests or jumps: every decision keeps it walking, and an arrival rests a millisecond.
export const WALKER_CONFIG = `behavior:
  rest_probability: 0
  idle_probability: 0
  pause_min_ms: 1
  pause_jitter_ms: 0
${NO_JUMPS}onboarding:
  help_done: true
`;

// The walker, quicker on its feet: many walks a minute, each of which may end by climbing a wall.
export const QUICK_WALKER_CONFIG = `${WALKER_CONFIG}motion:
  default_run_speed_x: 240
  horizontal_acceleration: 1200
`;

// The first decision is a rest (the rest chance is capped at 0.6, an idle rest takes the rest) that lasts days.
export const RESTING_CONFIG = `behavior:
  rest_probability: 1
  idle_probability: 1
  pause_min_ms: 100000000
  pause_jitter_ms: 0
${NO_JUMPS}onboarding:
  help_done: true
`;

export async function windowGeometry(desktop, id) {
  const info = (await run('xwininfo', ['-id', id], { env: desktop.env })).stdout;
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: number('Absolute upper-left X'), y: number('Absolute upper-left Y'), width: number('Width'), height: number('Height') };
}

export function rectText({ x, y, width, height }) {
  return `${x},${y},${width},${height}`;
}

export function stageAttribute(page, name) {
  return page.evaluate((attribute) => document.getElementById('stage')?.getAttribute(attribute) ?? null, name);
}

// Counts the move_pet_window calls the page makes during ms milliseconds, and the sprite frames it shows.
// The bridge object is frozen, but every call leaves the page through the web channel transport's send()
// as one message naming the command: wrapping send sees every call, whoever makes it.
export async function countMoves(page, ms) {
  return page.evaluate(async (duration) => {
    const transport = window.qt.webChannelTransport;
    const send = transport.send;
    const moves = [];
    transport.send = function (message) {
      if (typeof message === 'string' && message.includes('move_pet_window')) moves.push(performance.now());
      return send.apply(this, arguments);
    };
    if (transport.send === send) throw new Error('the web channel transport cannot be watched');
    const frames = new Set([document.getElementById('stage').getAttribute('data-sprite-frame')]);
    const observer = new MutationObserver(() => frames.add(document.getElementById('stage').getAttribute('data-sprite-frame')));
    observer.observe(document.getElementById('stage'), { attributes: true, attributeFilter: ['data-sprite-frame'] });
    await new Promise((done) => setTimeout(done, duration));
    observer.disconnect();
    transport.send = send;
    return { moves, frames: frames.size };
  }, ms);
}
