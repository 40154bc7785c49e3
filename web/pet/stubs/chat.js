// Chat front end: the least the engine needs until the chat is built.
export const CHAT_COMPOSER_WIDTH = 210;
export const CHAT_COMPOSER_HEIGHT = 34;
export const CHAT_COMPOSER_GAP = 4;
export const CHAT_INDICATOR_WIDTH = 30;
export const CHAT_INDICATOR_HEIGHT = 28;
export const CHAT_HISTORY_WIDTH = 280;
export const CHAT_HISTORY_HEIGHT = 220;
export const CHAT_HISTORY_GAP = 12;
export const CHAT_SESSIONS_KEY = 'moxtail.chat.sessions.v1';

const TEXTS = {
  'en-US': { hello: 'Hello, Moxtail', askPlaceholder: 'Ask me...', attachFiles: 'Attach files' },
  'zh-CN': { hello: '你好，Moxtail', askPlaceholder: '问问我吧...', attachFiles: '添加附件' },
};

export function uiText(ctx, key) {
  const table = ctx.config.preferences?.language === 'zh-CN' ? TEXTS['zh-CN'] : TEXTS['en-US'];
  return table[key] ?? key;
}

export function loadChatSessions() {}

export function refreshChatSessionUi() {}

export async function loadAiChatConfig() {}

export function setAiChatActive(ctx, active) {
  ctx.state.aiChat.active = active;
  ctx.dom.toggleClass('bubble', 'is-chat', active);
}

export function clearChatAttachments(ctx) {
  ctx.state.aiChat.attachments = [];
}

export function saveChatContextRect() {}

export function focusChatComposerInput() {}

export function handleScreenTutorCueEvent() {}

export function submitAiChat(ctx, event) {
  event?.preventDefault?.();
}

export function takeChatAttachments() {}

export function focusChatInput(ctx) {
  ctx.dom.focus('chatInput');
}
