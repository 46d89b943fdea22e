// What the reports tab decides from a report alone: whether its filer's reports are rarely upheld,
// and whether its page is full, so that another may follow.
export const ТОЧНОСТЬ_НИЖЕ = 0.2;
const REVIEWED_MIN = 5;
export const REPORT_PAGE = 100;

/** A filer with at least 5 reviewed reports, fewer than a fifth of them upheld. */
export const weakReporter = ({ reviewed, upheld }: { reviewed: number; upheld: number }): boolean => reviewed >= REVIEWED_MIN && upheld / reviewed < ТОЧНОСТЬ_НИЖЕ;

export const fullReportPage = (rows: number): boolean => rows === REPORT_PAGE;
