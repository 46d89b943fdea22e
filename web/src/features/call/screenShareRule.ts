// The screen control's rule on every call surface: a running share stops; where the desktop shell
// captures, its own picker asks for the source and the quality; anywhere else the quality comes first.
import { nativeScreenShare } from '../../store/voice';

export interface ScreenShareRule {
  идёт: boolean;
  остановить(): void;
  начатьСразу(): void;
  спроситьКачество(): void;
}

export function startOrAskScreenShare({ идёт, остановить, начатьСразу, спроситьКачество }: ScreenShareRule): void {
  if (идёт) остановить();
  else if (nativeScreenShare()) начатьСразу();
  else спроситьКачество();
}
