// Answering a ringing call: once per call at a time, asking first when it would end a call elsewhere.
import { acceptIncoming, selectDm, useApp } from '../../../store';
import { местоКанала, selectMyVoiceRoom, switchConfirmed, useVoice } from '../../../store/voice';

const answering = new WeakSet<object>();

const invitationOf = (call: Record<string, unknown>) => {
  const invitation = call.invitation as Record<string, unknown> | undefined;
  if (!invitation) return undefined;
  const { realmId, callId, invitationId, deliveryId } = invitation;
  return { realmId, callId, invitationId, deliveryId };
};

export async function answerIncomingCall(call: Record<string, unknown>, label: string, stillWanted: () => boolean = () => true): Promise<void> {
  const channelId = call.channelId;
  if (typeof channelId !== 'string' || answering.has(call)) return;
  answering.add(call);
  try {
    const wanted = () => useApp.getState().incomingCall === call && stillWanted();
    if (!wanted()) return;
    const room = selectMyVoiceRoom(useVoice.getState());
    if (room && room !== channelId && местоКанала(room) !== местоКанала(channelId)) {
      const go = await switchConfirmed(channelId, label, 'dm');
      if (!go || !wanted() || selectMyVoiceRoom(useVoice.getState()) !== room) return;
    }
    acceptIncoming();
    selectDm(channelId);
    const dmInvitation = invitationOf(call);
    await useVoice.getState().join(channelId, label, 'dm', undefined, { сменаРешена: true, ...(dmInvitation ? { dmInvitation } : {}) });
  } finally {
    answering.delete(call);
  }
}
