import { createRoot } from 'react-dom/client';
import '../shared/globals.js';
import { PetPage } from './pet-page.jsx';

const container = document.getElementById('root');
if (!container) throw new Error('Moxtail root element missing');
createRoot(container).render(<PetPage />);
