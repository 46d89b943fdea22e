// What the other domains and the screens use of this domain.
// Loading the domain registers its gateway frames.
import './calls';
import './frames';
import './voiceFrames';
export { acceptIncoming, dismissIncoming, resetCalls, позвонитьЕщё } from './calls';
export { resetCallFrames, уйтиИзЗвонкаСервера } from './frames';
export { медиа, подключитьМедиа, type ВходВЗвонок, type ГолосКомнат, type Звуки, type Зрители, type КонецЗвонка, type ПриёмПанели, type Уведомления } from './mediaLink';
export { закрытьЧатГолосового, открытьЧатГолосового, отметитьЧатГолосовогоНаЭкране, показатьЧатГолосового } from './voiceChat';
export { resetVoiceFrames, отметитьУдалённыеКаналы } from './voiceFrames';
export { toVoiceUser } from './voiceUser';
