// Ids for rows and models made in the interface. Unique within one run; never sent to the service.

const base36 = '0123456789abcdefghijklmnopqrstuvwxyz';

export function newClientId(): string {
  let suffix = '';
  for (let i = 0; i < 6; i++) suffix += base36[Math.floor(Math.random() * 36)];
  return Date.now().toString(36) + suffix;
}
