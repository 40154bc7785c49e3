// The only part of the engine that touches the document: element handles looked up once, and raw writes.
const ELEMENT_IDS = {
  stage: 'stage', quib: 'quib', sprite: 'quib-sprite', bubble: 'quib-say', bubbleText: 'quib-say-text',
  bubbleProgress: 'quib-bubble-progress', chatForm: 'quib-chat-form', chatAttach: 'quib-chat-attach',
  chatInput: 'quib-chat-input', chatFile: 'quib-chat-file', chatSend: 'quib-chat-send', chatStatus: 'quib-chat-status',
  chatIndicator: 'chat-session-indicator', chatHistory: 'chat-history', chatHistoryList: 'chat-history-list',
  playGameLayer: 'play-game-layer', playScoreboard: 'play-scoreboard', playScoreLabel: 'play-score-label',
  playScoreValue: 'play-score-value', playScoreHint: 'play-score-hint', playResetHold: 'play-hold-meter',
  teleportOrigin: 'teleport-origin', teleportDestination: 'teleport-destination',
};

export function lookUpElements(doc) {
  const elements = {};
  for (const [key, id] of Object.entries(ELEMENT_IDS)) elements[key] = doc.getElementById(id);
  return elements;
}

export function createBrowserDom(win) {
  const doc = win.document;
  const elements = lookUpElements(doc);
  const target = (key) => {
    if (key === 'body') return doc.body;
    if (key === 'root') return doc.documentElement;
    if (key === 'window') return win;
    return elements[key] ?? null;
  };
  return {
    elements,
    has: (key) => target(key) !== null,
    setRootProperty: (name, value) => doc.documentElement.style.setProperty(name, value),
    setStyle: (key, property, value) => target(key)?.style.setProperty(property, value),
    readStyle: (key, property) => target(key)?.style.getPropertyValue(property) ?? '',
    toggleClass: (key, name, on) => target(key)?.classList.toggle(name, on),
    hasClass: (key, name) => target(key)?.classList.contains(name) ?? false,
    setText: (key, text) => {
      const element = target(key);
      if (element) element.textContent = text;
    },
    getText: (key) => target(key)?.textContent ?? '',
    setAttribute: (key, name, value) => target(key)?.setAttribute(name, value),
    focus: (key) => target(key)?.focus(),
    click: (key) => target(key)?.click(),
    focusIsIn: (key) => {
      const element = target(key);
      return Boolean(element && doc.activeElement && element.contains(doc.activeElement));
    },
    addListener: (key, type, handler, options) => target(key)?.addEventListener(type, handler, options),
    screen: () => win.screen,
    requestFrame: (callback) => win.requestAnimationFrame(callback),
    setTimer: (callback, ms) => win.setTimeout(callback, ms),
    clearTimer: (id) => win.clearTimeout(id),
    dispatchWindowEvent: (name) => win.dispatchEvent(new win.Event(name)),
    storage: () => win.localStorage,
  };
}
