// Reports: about a message, and through the general window about a profile, a server or an event.
export { ReportMessageModal } from '../reports/ReportMessageModal';
export { ReportModal } from '../reports/ReportModal';
