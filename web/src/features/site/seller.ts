// Who operates the service, as the footer and the legal documents name it.
import { SITE_CONTACT } from './siteSettings';

export interface Seller {
  имя: string;
  почта: string;
  инн: string | null;
  огрн: string | null;
}

// Registration numbers stay null until the operator's real ones are set.
export const ПРОДАВЕЦ: Seller = { имя: 'QUORIN', почта: SITE_CONTACT, инн: null, огрн: null };
