import { createRoot } from 'react-dom/client';

// Mounts a page's root component into #root.
export function mountPage(element) {
  const container = document.getElementById('root');
  createRoot(container).render(element);
}
