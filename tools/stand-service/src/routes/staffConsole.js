// The staff console's and the support desk's routes, gathered for the route registry.
import { adminCeilingPatterns } from './adminCeilings.js';
import { adminBotPatterns } from './adminBots.js';
import { adminBotSectionPatterns } from './adminBotSections.js';
import { adminContentPatterns } from './adminContent.js';
import { adminExpressionPatterns } from './adminExpressions.js';
import { adminLookPatterns } from './adminLooks.js';
import { adminPeoplePatterns } from './adminPeople.js';
import { adminPersonalCeilingPatterns } from './adminPersonalCeilings.js';
import { adminServicePatterns, adminServiceRoutes } from './adminService.js';
import { adminStandingPatterns } from './adminStanding.js';
import { supportDeskPatterns, supportDeskRoutes } from './supportDesk.js';

export const staffConsolePatterns = [...adminServicePatterns, ...adminPeoplePatterns, ...adminContentPatterns, ...adminCeilingPatterns, ...adminPersonalCeilingPatterns, ...adminStandingPatterns, ...adminExpressionPatterns, ...adminLookPatterns, ...adminBotPatterns, ...adminBotSectionPatterns, ...supportDeskPatterns];
export const staffConsoleRoutes = { ...adminServiceRoutes, ...supportDeskRoutes };
