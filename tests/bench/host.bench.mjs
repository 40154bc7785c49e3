// Host benchmarks on the test desktop: the invoke round trip of an empty command, and the memory of the
// whole process tree with eight windows beside a bare Qt WebEngine program with eight blank views.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { startDesktop, makeHome, launchApp, buildDir, waitFor, sleep } from '../e2e/desktop.mjs';
import { childPids as children, treeMemory, percentile } from '../e2e/helpers.mjs';

const probeExe = join(buildDir, 'tests/host/moxtail_host_probe');
const bareExe = join(buildDir, 'tests/host/bare_webengine');

const desktop = await startDesktop({ compositor: true });
const home = makeHome();
try {
  const hidden = Array.from({ length: 7 }, (_, i) => `hidden-${i}=blank.html`).join(',');
  const app = await launchApp(desktop, {
    home,
    exe: probeExe,
    env: { MOXTAIL_PROBE_PAGES: hidden, MOXTAIL_PROBE_HIDDEN: '1' },
    pages: ['index.html', 'blank.html'],
  });
  const page = await app.page('index.html');
  await page.waitForFunction(() => typeof window.__MOXTAIL__ === 'object');
  const times = await page.evaluate(async () => {
    const invoke = window.__MOXTAIL__.core.invoke;
    for (let i = 0; i < 200; i += 1) await invoke('echo');
    const samples = [];
    for (let i = 0; i < 10000; i += 1) {
      const start = performance.now();
      await invoke('echo');
      samples.push(performance.now() - start);
    }
    return samples;
  });
  times.sort((a, b) => a - b);
  console.log(`invoke round trip (10,000 calls): p50 ${percentile(times, 50).toFixed(3)} ms, p99 ${percentile(times, 99).toFixed(3)} ms`);

  await sleep(4000);
  const hostPss = treeMemory(app.child.pid).pss;
  await app.stop();

  const bare = spawn(bareExe, [], { env: { ...app.env, QTWEBENGINE_REMOTE_DEBUGGING: '' }, stdio: 'ignore' });
  await waitFor(() => children(bare.pid).length > 0, { what: 'the bare program' });
  await sleep(6000);
  const barePss = treeMemory(bare.pid).pss;
  bare.kill('SIGTERM');
  console.log(`memory PSS, main + 7 hidden windows: ${(hostPss / 1024).toFixed(1)} MiB; bare WebEngine with 8 views: ${(barePss / 1024).toFixed(1)} MiB; ratio ${(hostPss / barePss).toFixed(2)}`);
} finally {
  await desktop.stop();
  home.cleanup();
}
