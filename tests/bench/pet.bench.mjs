// The pet's benchmarks on the test desktop: the CPU of the whole process tree (the app and its web engine
// processes) for a resting and for a walking pet, each beside the same host showing a bare page that changes a
// 192 x 208 sprite's frame with a timer at the pet's own frame rate; and the move_pet_window round trip.
// MOXTAIL_BENCH_SECONDS sets each CPU measurement's length (60 by default).
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop, makeHome, launchApp, buildDir, waitFor } from '../e2e/desktop.mjs';
import { ALL_PAGES, WALKER_CONFIG, RESTING_CONFIG, stageAttribute, countMoves } from '../e2e/pet-support.mjs';

const probeExe = join(buildDir, 'tests/host/moxtail_host_probe');
const seconds = Number(process.env.MOXTAIL_BENCH_SECONDS) || 60;

function readStat(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) };
  } catch {
    return null;
  }
}

// utime + stime of every process in the tree, by pid, in clock ticks.
function treeTicks(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readStat(Number(entry));
    if (stat) parents.set(Number(entry), stat);
  }
  const ticks = new Map();
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    const stat = parents.get(pid);
    if (!stat) continue;
    ticks.set(pid, stat.ticks);
    for (const [child, childStat] of parents) if (childStat.ppid === pid) queue.push(child);
  }
  return ticks;
}

// CPU percent of one core used by the tree during the measurement (processes that end midway are left out).
async function measureCpu(pid) {
  const before = treeTicks(pid);
  const start = process.hrtime.bigint();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const after = treeTicks(pid);
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  let used = 0;
  for (const [child, ticks] of after) used += ticks - (before.get(child) ?? 0);
  // Clock ticks are hundredths of a second.
  return used / elapsed;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

async function withApp(desktop, options, action) {
  const home = makeHome();
  if (options.config) home.writeConfig(options.config);
  const app = await launchApp(desktop, { home, ...options });
  try {
    return await action(app);
  } finally {
    await app.stop();
    home.cleanup();
  }
}

// The pet's sprite frame changes per second, counted over a few seconds.
async function frameRate(page) {
  return page.evaluate(async () => {
    const stage = document.getElementById('stage');
    let changes = 0;
    const observer = new MutationObserver(() => (changes += 1));
    observer.observe(stage, { attributes: true, attributeFilter: ['data-sprite-frame'] });
    await new Promise((done) => setTimeout(done, 4000));
    observer.disconnect();
    return changes / 4;
  });
}

async function petRun(desktop, config, extra) {
  return withApp(desktop, { config, pages: ALL_PAGES }, async (app) => {
    const page = await app.page('index.html');
    await page.waitForFunction(() => document.body.classList.contains('is-quib-ready'), null, { timeout: 20000 });
    if (config === RESTING_CONFIG)
      await waitFor(async () => /rest$/.test((await stageAttribute(page, 'data-decision')) ?? ''), { what: 'a rest' });
    else await waitFor(async () => /^run_/.test((await stageAttribute(page, 'data-action')) ?? ''), { what: 'a walk' });
    const fps = await frameRate(page);
    const { moves } = await countMoves(page, 2000);
    const result = { fps, movesPerSecond: moves.length / 2, ...(extra ? await extra(page) : {}) };
    // Measured without the debugger attached.
    await app.browser.close().catch(() => {});
    app.browser = null;
    result.cpu = await measureCpu(app.child.pid);
    return result;
  });
}

// The reference page in the probe host's main window, which is as large and as transparent as the pet's.
async function referenceRun(desktop, fps) {
  const page = `diagnostics/sprite-reference.html?fps=${fps.toFixed(2)}`;
  const name = page.slice(page.lastIndexOf('/') + 1);
  return withApp(desktop, { exe: probeExe, env: { MOXTAIL_PROBE_MAIN_PAGE: page }, pages: [name] }, async (app) => {
    const reference = await app.page(name);
    await reference.waitForFunction(() => document.getElementById('sprite')?.dataset.frame !== undefined);
    await app.browser.close().catch(() => {});
    app.browser = null;
    return measureCpu(app.child.pid);
  });
}

async function roundTrips(page) {
  const times = await page.evaluate(async () => {
    const invoke = window.__MOXTAIL__.core.invoke;
    const [x, y, width, height] = document.getElementById('stage').getAttribute('data-window-rect').split(',').map(Number);
    const rect = { x, y, width, height };
    for (let i = 0; i < 50; i += 1) await invoke('move_pet_window', rect);
    const samples = [];
    for (let i = 0; i < 1000; i += 1) {
      const start = performance.now();
      await invoke('move_pet_window', rect);
      samples.push(performance.now() - start);
    }
    return samples;
  });
  times.sort((a, b) => a - b);
  return { p50: percentile(times, 50), p99: percentile(times, 99) };
}

const desktop = await startDesktop({ tray: true });
try {
  const resting = await petRun(desktop, RESTING_CONFIG, async (page) => ({ trip: await roundTrips(page) }));
  console.log(`move_pet_window round trip (1,000 calls, resting pet): p50 ${resting.trip.p50.toFixed(3)} ms, p99 ${resting.trip.p99.toFixed(3)} ms`);
  const restingReference = await referenceRun(desktop, resting.fps);
  const walking = await petRun(desktop, WALKER_CONFIG);
  const walkingReference = await referenceRun(desktop, walking.fps);
  const line = (name, pet, reference) =>
    `${name}: pet ${pet.cpu.toFixed(1)} % CPU (${pet.fps.toFixed(1)} frames/s, ${pet.movesPerSecond.toFixed(1)} window moves/s); ` +
    `reference sprite page ${reference.toFixed(1)} %; ratio ${(pet.cpu / reference).toFixed(2)}`;
  console.log(`CPU of the process tree over ${seconds} s, percent of one core:`);
  console.log(line('resting', resting, restingReference));
  console.log(line('walking', walking, walkingReference));
} finally {
  await desktop.stop();
}
