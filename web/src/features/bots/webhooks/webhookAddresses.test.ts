import { describe, expect, it } from 'vitest';
import { createdAnswer, HOOK_SECRET } from '../testing/webhookAnswers';
import { createdWebhookSchema, revealedWebhookSchema, rotatedWebhookSchema } from '../../../shared/wire/bots';

const ID = '0b7e2f1c-3a4d-4e5f-8a9b-1c2d3e4f5a6b';
const SECRET = HOOK_SECRET;
const created = (extra: Record<string, unknown> = {}) => createdAnswer(ID, 'Капитан Хук', extra);

describe('webhook addresses', () => {
  it('takes a consistent creation answer and fills a missing current path from the secret path', () => {
    expect(createdWebhookSchema.parse(created()).webhookPath).toBe(`/api/webhooks/${ID}/${SECRET}`);
    expect(createdWebhookSchema.parse(created({ webhookPath: undefined })).webhookPath).toBe(`/api/incoming-webhooks/v1/${ID}/${SECRET}`);
    expect(createdWebhookSchema.safeParse(created({ token: null, path: null, secretPath: null, webhookPath: null })).success).toBe(true);
  });

  it.each([
    ['a token of another id', { token: `qrnhook_1c8f3a2d-4b5e-4f60-9b0c-2d3e4f5a6b7c_${SECRET}` }],
    ['a secret path of another secret', { secretPath: `/api/incoming-webhooks/v1/${ID}/${'B'.repeat(43)}` }],
    ['a current path of another secret', { webhookPath: `/api/webhooks/${ID}/${'B'.repeat(43)}` }],
    ['a short secret', { token: `qrnhook_${ID}_abc`, secretPath: `/api/incoming-webhooks/v1/${ID}/abc`, webhookPath: null }],
    ['a token without paths', { path: null, secretPath: null, webhookPath: null }],
  ])('refuses %s', (_, extra) => {
    expect(createdWebhookSchema.safeParse(created(extra)).success).toBe(false);
    expect(rotatedWebhookSchema.safeParse({ ...created(extra), installationId: undefined }).success).toBe(false);
  });

  it('takes a reveal only when both addresses hold one secret', () => {
    const revealed = { id: ID, tokenVersion: 2, webhookPath: `/api/webhooks/${ID}/${SECRET}`, secretPath: `/api/incoming-webhooks/v1/${ID}/${SECRET}` };
    expect(revealedWebhookSchema.safeParse(revealed).success).toBe(true);
    expect(revealedWebhookSchema.safeParse({ ...revealed, webhookPath: `/api/webhooks/${ID}/${'B'.repeat(43)}` }).success).toBe(false);
  });
});
