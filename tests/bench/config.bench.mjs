// The configuration commands from the pet page: get_config and a setter round trip, each over a few hundred
// calls (every call reads, parses, writes and, for the setter, broadcasts the whole file).
import { startDesktop, makeHome, launchApp } from '../e2e/desktop.mjs';
import { SURFACE_PAGES, percentile } from '../e2e/helpers.mjs';

const CALLS = 400;

const desktop = await startDesktop({ compositor: false });
const home = makeHome();
try {
  const app = await launchApp(desktop, { home, pages: SURFACE_PAGES });
  const page = await app.page('index.html');
  await page.waitForFunction(() => typeof window.__MOXTAIL__ === 'object');
  const measure = (name, calls) =>
    page.evaluate(
      async ({ command, count }) => {
        const invoke = window.__MOXTAIL__.core.invoke;
        const args = (i) => (command === 'set_liveliness' ? { liveliness: (i % 10) / 10 } : undefined);
        for (let i = 0; i < 20; i += 1) await invoke(command, args(i));
        const samples = [];
        for (let i = 0; i < count; i += 1) {
          const start = performance.now();
          await invoke(command, args(i));
          samples.push(performance.now() - start);
        }
        return samples;
      },
      { command: name, count: calls },
    );
  for (const command of ['get_config', 'set_liveliness']) {
    const times = (await measure(command, CALLS)).sort((a, b) => a - b);
    console.log(`${command} round trip (${CALLS} calls): p50 ${percentile(times, 50).toFixed(3)} ms, p99 ${percentile(times, 99).toFixed(3)} ms`);
  }
  await app.stop();
} finally {
  await desktop.stop();
  home.cleanup();
}
