export { CodeSnippetPanel } from '../../workspace/snippets/CodeSnippetPanel';
