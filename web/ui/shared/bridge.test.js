import { afterEach, describe, expect, it, vi } from 'vitest';
import * as bridge from './bridge.js';

function installBridge() {
  const native = {
    core: { invoke: vi.fn(() => Promise.resolve('answer')), convertFileSrc: vi.fn((path) => `converted:${path}`) },
    event: { listen: vi.fn(() => Promise.resolve(() => {})), emit: vi.fn(() => Promise.resolve()) },
    window: {
      getCurrentWindow() {
        return this === native.window ? { label: 'main' } : null;
      },
    },
    dialog: { open: vi.fn(() => Promise.resolve('/tmp/pack.zip')) },
  };
  globalThis.window = { __MOXTAIL__: native };
  return native;
}

afterEach(() => {
  delete globalThis.window;
});

describe('bridge outside the host', () => {
  it('falls back to harmless no-ops', async () => {
    expect(bridge.nativeBridge()).toBeNull();
    expect(bridge.hasNativeBridge()).toBe(false);
    await expect(bridge.commands.getConfig()).resolves.toBeUndefined();
    const unlisten = await bridge.listen('quib-config-changed', () => {});
    expect(() => unlisten()).not.toThrow();
    await expect(bridge.emit('x', 1)).resolves.toBeUndefined();
    expect(bridge.getCurrentWindow()).toBeNull();
    expect(bridge.convertFileSrc('/a/b.webp')).toBe('/a/b.webp');
    await expect(bridge.openDialog({ multiple: false })).resolves.toBeUndefined();
  });

  it('reaches a bridge that appears after the module loaded', async () => {
    await bridge.commands.getConfig();
    const native = installBridge();
    await expect(bridge.commands.getConfig()).resolves.toBe('answer');
    expect(native.core.invoke).toHaveBeenCalledWith('get_config');
  });
});

describe('bridge inside the host', () => {
  it('passes parameters as one argument object and parameterless methods with the name alone', async () => {
    const native = installBridge();
    await bridge.commands.setBubbleStyle(0.8, 14);
    expect(native.core.invoke).toHaveBeenLastCalledWith('set_bubble_style', { bubbleScale: 0.8, bubbleTextSize: 14 });
    await bridge.commands.uploadAvatar('pack.zip', [1, 2]);
    expect(native.core.invoke).toHaveBeenLastCalledWith('upload_avatar', { originalName: 'pack.zip', bytes: [1, 2] });
    await bridge.commands.listAvatars();
    expect(native.core.invoke.mock.calls.at(-1)).toEqual(['list_avatars']);
  });

  it('rejects with exactly the error text of the command', async () => {
    const native = installBridge();
    native.core.invoke.mockReturnValueOnce(Promise.reject('cannot save config.yaml: disk full'));
    await expect(bridge.commands.setLanguage('zh-CN')).rejects.toBe('cannot save config.yaml: disk full');
  });

  it('uses the window part as receiver and the native dialog when present', async () => {
    const native = installBridge();
    expect(bridge.getCurrentWindow()).toEqual({ label: 'main' });
    await expect(bridge.openDialog({ title: 'Pick' })).resolves.toBe('/tmp/pack.zip');
    expect(native.dialog.open).toHaveBeenCalledWith({ title: 'Pick' });
    delete native.dialog;
    await bridge.openDialog({ title: 'Pick' });
    expect(native.core.invoke).toHaveBeenLastCalledWith('plugin:dialog|open', { options: { title: 'Pick' } });
    expect(bridge.convertFileSrc('/x.webp')).toBe('converted:/x.webp');
  });

  it('has the 35 command methods', () => {
    expect(Object.keys(bridge.commands)).toHaveLength(35);
  });
});
