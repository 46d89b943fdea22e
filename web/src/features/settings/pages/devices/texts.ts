// The voice page's texts that more than one block says.
export const SHELL_PATH_HINT = 'В этом звонке звук идёт через приложение — эта ручка на него не действует. Вернётся, когда звук снова пойдёт через браузер.';
export const STORED_MISSING = 'Сохранённый микрофон сейчас не найден. Проверьте подключение и выберите устройство заново.';
