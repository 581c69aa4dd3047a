import { QueryClient } from '@tanstack/react-query';

/** The one server-data cache of the interface: one retry, no refetch on window focus. */
export const queryClient = new QueryClient({
  defaultOptions: {
    queries: { retry: 1, refetchOnWindowFocus: false },
  },
});
