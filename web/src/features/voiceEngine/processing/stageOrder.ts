// The order of a microphone's processing stages between its own gain and the transmit gate. The
// graph paths wire their nodes in this order; the box chain runs its cores in it too, held to it by
// its test, so both paths sound alike.

export const MIC_STAGE_ORDER = ['highPass', 'model', 'gate'] as const;

export type MicStage = (typeof MIC_STAGE_ORDER)[number];
