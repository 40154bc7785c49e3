import '../ui/shared/globals.js';
import { mountPage } from '../ui/shared/mount.jsx';

// Swatches of the shared theme, used by the end-to-end check that Tailwind's output renders in the host's
// engine: a theme colour, an opacity modifier and a utility built on @property.
function ThemeCheck() {
  return (
    <div className="flex bg-white" style={{ width: 300, height: 100 }}>
      <div id="swatch-theme" className="bg-quib-accent" style={{ width: 100, height: 100 }} />
      <div id="swatch-opacity" className="bg-black/50" style={{ width: 100, height: 100 }} />
      <div id="swatch-property" className="bg-quib-ink shadow-lg ring-4 ring-quib-accent" style={{ width: 100, height: 100 }} />
    </div>
  );
}

mountPage(<ThemeCheck />);
