// In-memory notices from live sync to the open tabs; listeners run synchronously, in order.

export type RequestChange = {
  workspaceId: number | string;
  requestId: number;
  event: 'request.created' | 'request.updated';
};

export type ExampleChange = {
  workspaceId: number | string;
  requestId: number;
  exampleId: number;
  event: 'example.created' | 'example.updated';
};

function bus<T>() {
  const listeners = new Set<(notice: T) => void>();
  return {
    subscribe(listener: (notice: T) => void): () => void {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    emit(notice: T): void {
      for (const listener of [...listeners]) listener(notice);
    },
  };
}

const requestBus = bus<RequestChange>();
const exampleBus = bus<ExampleChange>();

export const subscribeRequestChanges = requestBus.subscribe;
export const emitRequestChange = requestBus.emit;
export const subscribeExampleChanges = exampleBus.subscribe;
export const emitExampleChange = exampleBus.emit;
