import { createRoot } from 'react-dom/client';

// The pet page shell: the element tree that the engine in /main.js drives.
function PetPage() {
  return <div id="quib-stage" className="quib-stage" />;
}

createRoot(document.getElementById('root')).render(<PetPage />);
