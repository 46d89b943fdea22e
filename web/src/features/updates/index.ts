export { UpdateManager } from './UpdateManager';
export { SiteUpdateButton } from './SiteUpdateButton';
