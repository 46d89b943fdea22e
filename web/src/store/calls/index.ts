// What the other domains and the screens use of this domain.
export { resetCalls } from './reset';
// Loading the domain registers its gateway frames.
import './calls';
import './frames';
import './voiceFrames';
export { acceptIncoming, dismissIncoming, позвонитьЕщё } from './calls';
export { уйтиИзЗвонкаСервера } from './frames';
export { медиа, подключитьМедиа, type ВходВЗвонок, type ГолосКомнат, type Звуки, type Зрители, type КонецЗвонка, type ПриёмПанели, type Уведомления } from './mediaLink';
export { закрытьЧатГолосового, открытьЧатГолосового, отметитьЧатГолосовогоНаЭкране, показатьЧатГолосового } from './voiceChat';
export { отметитьУдалённыеКаналы } from './voiceFrames';
export { toVoiceUser } from './voiceUser';
