// The notice of a sixth place picked for one send.
import { ПЕРЕСЫЛКА_ЗА_РАЗ } from '../../../shared/messages';
import { склонение } from '../../../shared/text';
import * as store from '../../../store';

export function showCapNotice(): void {
  const places = склонение(ПЕРЕСЫЛКА_ЗА_РАЗ, ['адресату', 'адресатам', 'адресатам']);
  store.showToast({
    id: 'forward-cap',
    authorName: `Больше ${ПЕРЕСЫЛКА_ЗА_РАЗ} за раз нельзя`,
    preview: `Одну пересылку можно отправить ${ПЕРЕСЫЛКА_ЗА_РАЗ} ${places} сразу. Отправьте этим — и выберите следующих.`,
  });
}
