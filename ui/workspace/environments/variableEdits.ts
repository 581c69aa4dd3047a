// What a variable field hands up besides its text: a save of an environment variable that waits
// for the form's own save, and a value set here that overrides the stored one until then.
import type { EnvironmentVariable } from '../../model';

export type DeferredEnvSave =
  | { kind: 'create'; name: string; value: string }
  | { kind: 'update'; envId: EnvironmentVariable['id']; name: string; value: string };

export type VariableOverride = Pick<EnvironmentVariable, 'id' | 'name' | 'value'>;
