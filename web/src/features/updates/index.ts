export { UpdateManager } from './UpdateManager';
