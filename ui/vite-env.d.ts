/// <reference types="vite/client" />

declare module 'virtual:kelu-build-config' {
  const settings: {
    appVersion: string;
    productName: string;
    apiBaseUrl: string;
    pusherKey: string;
    pusherHost: string;
    pusherPort: string;
    publicIpUrl: string;
    proxyTestUrl: string;
    mcpServerUrl: string;
    modelGeneratorUrl: string;
    sentryDsn: string;
  };
  export default settings;
}
