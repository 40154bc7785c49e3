import { useEffect } from 'react';
import { invoke } from '../shared/bridge.js';
import { isWindowsHost, startOnboarding } from '../../pet/onboarding.js';

const zh = typeof navigator !== 'undefined' && String(navigator.language || '').toLowerCase().startsWith('zh');
const TEXT = zh
  ? { ask: '问问 Moxtail...', attach: '添加附件', history: '对话记录', hello: '你好，Moxtail', score: '平台收集', hint: '游戏已暂停' }
  : { ask: 'Ask me...', attach: 'Attach files', history: 'Chat history', hello: 'Hello, Moxtail', score: 'Platform Collect', hint: 'Play paused' };

function debugLog(...args) {
  console.debug(...args);
}

function storage() {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

// The engine script and its style sheet come after the element tree, so the engine finds every element at once.
function injectResources() {
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = '/styles.css';
  link.setAttribute('data-moxtail-legacy', 'true');
  document.head.appendChild(link);
  const script = document.createElement('script');
  script.type = 'module';
  script.async = false;
  script.src = '/main.js';
  script.setAttribute('data-moxtail-legacy', 'true');
  document.body.appendChild(script);
  return () => {
    link.remove();
    script.remove();
  };
}

export function PetPage() {
  useEffect(() => {
    const removeResources = injectResources();
    const stopOnboarding = startOnboarding({
      invoke,
      storage: storage(),
      log: debugLog,
      windowsHost: isWindowsHost(),
      timers: { set: (callback, ms) => window.setTimeout(callback, ms), clear: (id) => window.clearTimeout(id) },
      subscribeReady: (handler) => {
        window.addEventListener('moxtail:legacy-ready', handler, { once: true });
        return () => window.removeEventListener('moxtail:legacy-ready', handler);
      },
    });
    return () => {
      stopOnboarding();
      removeResources();
    };
  }, []);

  return (
    <main id="stage" aria-label="Moxtail desktop pet">
      <section id="play-game-layer" className="play-game-layer" aria-hidden="true" />
      <section id="play-hold-meter" className="play-hold-meter" aria-hidden="true">
        GAMES
        <i />
      </section>
      <section id="play-scoreboard" className="play-scoreboard" aria-live="polite">
        <span id="play-score-label" className="score-label">{TEXT.score}</span>
        <strong id="play-score-value">0 / 0</strong>
        <small id="play-score-hint">{TEXT.hint}</small>
      </section>
      <div id="teleport-origin" className="teleport-vortex teleport-vortex--origin" aria-hidden="true" />
      <div id="teleport-destination" className="teleport-vortex teleport-vortex--destination" aria-hidden="true" />
      <section id="quib-say" className="quib-say" aria-live="polite">
        <span id="quib-say-text">{`* ${TEXT.hello}`}</span>
        <span id="quib-bubble-progress" className="quib-bubble-progress" aria-hidden="true">
          <i />
        </span>
        <form id="quib-chat-form" className="quib-chat-form">
          <button id="quib-chat-attach" className="quib-chat-attach" type="button" aria-label={TEXT.attach}>+</button>
          <input id="quib-chat-input" autoComplete="off" spellCheck={false} placeholder={TEXT.ask} />
          <input id="quib-chat-file" type="file" multiple hidden />
          <button id="quib-chat-send" type="submit">-&gt;</button>
        </form>
        <small id="quib-chat-status" className="quib-chat-status" />
      </section>
      <button id="chat-session-indicator" className="chat-session-indicator" type="button" aria-label={TEXT.history} aria-expanded="false">
        *
      </button>
      <section id="chat-history" className="chat-history" aria-label={TEXT.history}>
        <div id="chat-history-list" className="chat-history-list" />
      </section>
      <button id="quib" className="quib" type="button" aria-label="Moxtail">
        <span id="quib-sprite" className="quib-sprite" aria-hidden="true" />
      </button>
    </main>
  );
}
