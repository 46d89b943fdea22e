import { describe, expect, it } from 'vitest';
import { byteLabel, trustLine, workspaceActions, workspaceNote, workspacePhase, type WorkspaceFacts, type WorkspacePhase } from './workspace';

describe('the update workspace', () => {
  it.each<[WorkspaceFacts, WorkspacePhase]>([
    [{}, 'downloading'],
    [{ failed: true, verifying: true }, 'verifying'],
    [{ stalled: true, failed: true }, 'stalled'],
    [{ ready: true, stalled: true }, 'ready'],
    [{ 'waiting-call': true, ready: true }, 'waiting-call'],
    [{ 'waiting-draft': true, 'waiting-call': true }, 'waiting-draft'],
    [{ installing: true, 'waiting-draft': true }, 'installing'],
    [{ unknown: true, installing: true, ready: true }, 'unknown'],
  ])('shows the phase that matters most: %o → %s', (facts, phase) => {
    expect(workspacePhase(facts)).toBe(phase);
  });

  it.each<[number, number | null, WorkspacePhase, string]>([
    [0, null, 'downloading', 'Ожидаем данные'],
    [1_572_864, 10_485_760, 'downloading', '1,5 МБ из 10 МБ'],
    [3_000_000, null, 'stalled', '2,9 МБ'],
    [10_485_760, 10_485_760, 'verifying', 'Файл получен из 10 МБ'],
  ])('writes %d of %s bytes while %s as "%s"', (received, total, phase, label) => {
    expect(byteLabel({ received, total, finished: false }, phase)).toBe(label);
  });

  it.each<[WorkspacePhase, string, string]>([
    ['ready', 'Подпись обновления проверена', 'Перед установкой проверим звонок и несохранённый текст.'],
    ['waiting-call', 'Подпись обновления проверена', 'Приложение останется открытым до завершения разговора.'],
    ['waiting-draft', 'Подпись обновления проверена', 'Отправьте или уберите недописанный текст, затем снова нажмите «Установить и перезапустить».'],
    ['verifying', 'Проверяем подлинность пакета', 'Закрытие окна не отменяет начатую работу.'],
    ['unknown', 'Состояние установки не подтверждено', 'Закрытие окна не отменяет начатую работу.'],
    ['stalled', 'Подпись обновления будет проверена', 'Можно продолжать общение. Перед установкой проверим звонок и несохранённый текст.'],
    ['failed', 'Подпись обновления будет проверена', 'Закрытие окна не отменяет начатую работу.'],
  ])('while %s says "%s" and "%s"', (phase, trust, note) => {
    expect(trustLine(phase)).toBe(trust);
    expect(workspaceNote(phase, false)).toBe(note);
  });

  it('says the install waits for the user once they chose to install later', () => {
    expect(workspaceNote('downloading', true)).toBe('Установим только по вашему нажатию. Пока можно продолжать общение.');
    expect(workspaceActions('ready', true, true).later).toBe(false);
  });

  it('offers a retry and the installer only after a failure, and never a second install while unconfirmed', () => {
    expect(workspaceActions('failed', false, true)).toEqual({ installer: true, later: false, observe: false, retry: true, install: false });
    expect(workspaceActions('unknown', false, true)).toEqual({ installer: false, later: false, observe: true, retry: false, install: false });
    expect(workspaceActions('unknown', false, false).observe).toBe(false);
    expect(workspaceActions('waiting-draft', false, true).install).toBe(true);
  });
});
