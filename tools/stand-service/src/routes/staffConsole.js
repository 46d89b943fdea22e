// The staff console's and the support desk's routes, gathered for the route registry.
import { adminContentPatterns } from './adminContent.js';
import { adminPeoplePatterns } from './adminPeople.js';
import { adminServicePatterns, adminServiceRoutes } from './adminService.js';
import { supportDeskPatterns, supportDeskRoutes } from './supportDesk.js';

export const staffConsolePatterns = [...adminServicePatterns, ...adminPeoplePatterns, ...adminContentPatterns, ...supportDeskPatterns];
export const staffConsoleRoutes = { ...adminServiceRoutes, ...supportDeskRoutes };
