// The windows a card hands over to when it closes: the report about a profile and the sharing of it.
// They live outside the card so that closing the card does not take them away.
import { create } from 'zustand';
import { ForwardModal, ReportModal, type ReportTarget, type SharedProfile } from '../../chat';

type CardDialog = { kind: 'report'; target: ReportTarget } | { kind: 'share'; profile: SharedProfile } | null;

const useCardDialog = create<{ dialog: CardDialog }>(() => ({ dialog: null }));

export const openCardDialog = (dialog: NonNullable<CardDialog>): void => useCardDialog.setState({ dialog });
const close = () => useCardDialog.setState({ dialog: null });

export function CardDialogs() {
  const dialog = useCardDialog((state) => state.dialog);
  if (dialog?.kind === 'report') return <ReportModal target={dialog.target} onClose={close} />;
  if (dialog?.kind === 'share') return <ForwardModal kind="profile" profile={dialog.profile} onClose={close} />;
  return null;
}
