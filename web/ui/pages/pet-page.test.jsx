// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { PetPage } from './pet-page.jsx';
import { lookUpElements } from '../../pet/dom.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

describe('PetPage', () => {
  let root;
  afterEach(() => {
    act(() => root?.unmount());
    document.body.innerHTML = '';
  });

  it('renders every element the engine looks up and injects the engine after the tree', () => {
    const container = document.createElement('div');
    document.body.appendChild(container);
    root = createRoot(container);
    act(() => root.render(<PetPage />));
    const missing = Object.entries(lookUpElements(document)).filter(([, element]) => !element).map(([key]) => key);
    expect(missing).toEqual([]);
    expect(document.getElementById('stage').getAttribute('aria-label')).toBe('Moxtail desktop pet');
    expect(document.getElementById('quib-say-text').textContent).toBe('* Hello, Moxtail');
    const injected = [...document.querySelectorAll('[data-moxtail-legacy="true"]')];
    expect(injected.map((element) => [element.tagName, element.getAttribute('href') ?? element.getAttribute('src')])).toEqual([
      ['LINK', '/styles.css'],
      ['SCRIPT', '/main.js'],
    ]);
    act(() => root.unmount());
    root = null;
    expect(document.querySelectorAll('[data-moxtail-legacy]')).toHaveLength(0);
  });
});
