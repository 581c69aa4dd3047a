export { ModelGeneratorPanel } from '../../workspace/models/ModelGeneratorPanel';
