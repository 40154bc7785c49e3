import '../shared/globals.js';
import { mountPage } from '../shared/mount.jsx';

function Page() {
  return <main className="p-4 text-quib-ink">Moxtail</main>;
}

mountPage(<Page />);
