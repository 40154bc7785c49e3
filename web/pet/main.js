import * as bridge from './bridge.js';
import { createEngine } from './engine.js';
import { createBrowserDom } from './dom.js';
import { boot } from './boot.js';

// The pet engine's entry: the page shell injects this script once the pet's element tree is in the document.
if (typeof window !== 'undefined' && window.document) {
  const engine = createEngine({ bridge, dom: createBrowserDom(window) });
  boot(engine);
}
