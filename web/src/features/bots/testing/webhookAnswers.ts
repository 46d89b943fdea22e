// The service's answer to creating a webhook, consistent unless a test changes a part of it.
export const HOOK_SECRET = 'A'.repeat(40) + '_-9';

export const createdAnswer = (id: string, name: string, extra: Record<string, unknown> = {}) => ({
  id,
  installationId: '1c8f3a2d-4b5e-4f60-9b0c-2d3e4f5a6b7c',
  name,
  icon: null,
  tokenVersion: 1,
  token: `qrnhook_${id}_${HOOK_SECRET}`,
  path: `/api/incoming-webhooks/v1/${id}`,
  secretPath: `/api/incoming-webhooks/v1/${id}/${HOOK_SECRET}`,
  webhookPath: `/api/webhooks/${id}/${HOOK_SECRET}`,
  ...extra,
});
