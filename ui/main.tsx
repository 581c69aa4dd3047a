import './assets/styles/index.css';
import './app/boot/earlyChunks';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { QueryClientProvider } from '@tanstack/react-query';
import { openSignInWhenSignedOut, startInterface } from './app/boot/boot';
import { queryClient } from './cloud/query/queryClient';
import { AppProviders } from './app/boot/AppProviders';
import { AppRoutes } from './app/boot/AppRoutes';

// Start-up phases for the app benchmark: the main script running, then the first render.
performance.mark?.('kelu-boot-start');
void startInterface().then(() => {
  performance.mark?.('kelu-boot-render');
  openSignInWhenSignedOut();
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <BrowserRouter>
        <QueryClientProvider client={queryClient}>
          <AppProviders>
            <AppRoutes />
          </AppProviders>
        </QueryClientProvider>
      </BrowserRouter>
    </StrictMode>,
  );
});
