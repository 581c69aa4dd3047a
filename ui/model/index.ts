// The request data core in one import.
export * from './types';
export * from './relaxedJson';
export * from './ids';
export * from './clientId';
export * from './methods';
export * from './bodyType';
export * from './rows';
export * from './requestBody';
export * from './requestAuth';
export * from './requestModel';
export * from './variables';
export * from './urlParams';
export * from './sendBody';
export * from './httpStatus';
export * from './storedResponse';
export * from './examples';
export { findFolder, findProject, findRequest, type FoundRequest } from './tree/findInTree';
