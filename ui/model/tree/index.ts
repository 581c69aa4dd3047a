// The workspace tree model in one import.
export * from './types';
export * from './findInTree';
export * from './treeKeys';
export * from './deleteIntent';
export * from './treeMoves';
export * from './hasUsableAuth';
export * from './filterWorkspaceTree';
