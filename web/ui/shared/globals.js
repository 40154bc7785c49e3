// The shared page bundle: every secondary page imports it.
import './globals.css';

export * from './bridge.js';
export * from '../../shared/config.js';
export { default as React } from 'react';
export { createRoot } from 'react-dom/client';
