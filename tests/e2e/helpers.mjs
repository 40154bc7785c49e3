// Helpers shared by the end-to-end tests and benchmarks that drive the real pages.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { run } from './desktop.mjs';

// The pet page and the seven surface windows the app creates hidden at start-up: all must exist before
// Playwright attaches.
export const SURFACE_PAGES = [
  'index.html', 'menu.html', 'play-menu.html', 'deda-chat.html', 'screen-osd.html', 'help.html', 'about.html',
  'notifications.html',
];

// Calls a command from the page; answers { value } or { error } with the rejection text.
export function invoke(page, name, args) {
  return page.evaluate(
    ([command, payload]) =>
      window.__MOXTAIL__.core.invoke(command, payload).then((value) => ({ value }), (error) => ({ error: String(error) })),
    [name, args],
  );
}

// Writes a pack (the manifest as pet.json, the sheet file under manifest.spritesheetPath) with Python's
// zipfile into folder and answers its bytes. stored: no compression.
export async function buildPack(folder, manifest, sheetFile, { stored = false, name = 'pack.zip' } = {}) {
  const out = join(folder, name);
  const script = [
    'import sys, zipfile',
    'out, manifest, sheet, entry, method = sys.argv[1:6]',
    'with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED if method == "stored" else zipfile.ZIP_DEFLATED) as pack:',
    '    pack.writestr("pet.json", manifest)',
    '    pack.write(sheet, entry)',
  ].join('\n');
  const args = ['-c', script, out, JSON.stringify(manifest), sheetFile, manifest.spritesheetPath, stored ? 'stored' : 'deflate'];
  const result = await run('/usr/bin/python3', args);
  if (result.code !== 0) throw new Error(`building the pack failed: ${result.stderr}`);
  return readFileSync(out);
}

// The ids of the processes whose parent is pid.
export function childPids(pid) {
  const all = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) all.push(Number(entry));
    } catch {}
  }
  return all;
}

// The PSS and RSS in kB of a process and all its descendants, from /proc/<pid>/smaps_rollup.
export function treeMemory(pid) {
  const total = { pss: 0, rss: 0 };
  const queue = [pid];
  while (queue.length) {
    const current = queue.shift();
    try {
      const rollup = readFileSync(`/proc/${current}/smaps_rollup`, 'utf8');
      total.pss += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]);
      total.rss += Number(/^Rss:\s+(\d+) kB/m.exec(rollup)[1]);
    } catch {}
    queue.push(...childPids(current));
  }
  return total;
}

export function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}
