import { defineConfig, build } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { cpSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = resolve(here, 'dist');
// Qt 6.4's web engine is Chromium 102.
const target = 'chrome102';

const pages = [
  'index', 'menu', 'play-menu', 'deda-chat', 'screen-osd', 'help', 'about', 'notifications',
];

// The pet page's engine is one plain script, bundled from the modules under pet/, plus the shared modules
// served as they are.
function petScript() {
  return {
    name: 'moxtail-pet-script',
    apply: 'build',
    async closeBundle() {
      await build({
        configFile: false,
        logLevel: 'warn',
        build: {
          target,
          outDir,
          emptyOutDir: false,
          minify: false,
          lib: { entry: resolve(here, 'pet/main.js'), formats: ['iife'], name: 'MoxtailPet', fileName: () => 'main.js' },
        },
      });
      mkdirSync(resolve(outDir, 'shared'), { recursive: true });
      for (const name of ['config.js', 'avatar.js', 'spritesheet.js']) {
        const source = resolve(here, 'shared', name);
        if (existsSync(source)) cpSync(source, resolve(outDir, 'shared', name));
      }
      writeFileSync(resolve(outDir, '.stamp'), String(Date.now()));
    },
  };
}

export default defineConfig({
  root: here,
  base: '/',
  publicDir: resolve(here, 'public'),
  plugins: [react(), tailwindcss(), petScript()],
  build: {
    target,
    cssTarget: target,
    outDir,
    emptyOutDir: true,
    assetsDir: 'ui-assets',
    chunkSizeWarningLimit: 2000,
    rollupOptions: {
      input: Object.fromEntries([
        ...pages.map((page) => [page, resolve(here, `${page}.html`)]),
        ['theme-check', resolve(here, 'diagnostics/theme-check.html')],
        ['sprite-reference', resolve(here, 'diagnostics/sprite-reference.html')],
      ]),
    },
  },
  test: {
    include: ['**/*.test.{js,jsx,mjs}'],
    exclude: ['node_modules/**', 'dist/**'],
    environment: 'node',
  },
});
