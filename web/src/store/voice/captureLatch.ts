// The capture latch: armed when a capture's stop could not be confirmed, so that no new call opens
// the microphone over a capture that may still run. A retirement the room reported is in flight
// until its stop settles; a failed one arms the latch for good.

let armed = false;
let removable = true;
let retiring: Promise<void> | null = null;

export const CAPTURE_UNCONFIRMED = 'Не подтверждена остановка звука. Закройте эту вкладку перед новым звонком.';
export const RETIREMENT_IN_FLIGHT = 'Предыдущий звук ещё выключается. Повторите вход через несколько секунд.';

export function armCaptureLatch(canRelease: boolean): void {
  armed = true;
  removable = removable && canRelease;
}

export const captureLatchArmed = (): boolean => armed;
export const captureLatchRemovable = (): boolean => removable;

/** A check proved no capture runs: the latch opens unless a failed retirement armed it for good. */
export function releaseCaptureLatch(): void {
  if (removable) armed = false;
}
export const retirementInFlight = (): boolean => retiring !== null;

/**
 * Follows a capture stop the room began; a stop that answers false or fails arms the latch. It
 * settles in the stop's own first reaction, so a room that awaits the same promise and then
 * reports the drop finds the retirement over.
 */
export function followRetirement(stop: Promise<boolean>): void {
  const settle = (confirmed: boolean) => {
    if (retiring === mine) retiring = null;
    if (!confirmed) armCaptureLatch(false);
  };
  const mine: Promise<void> = stop.then(
    (confirmed) => settle(confirmed === true),
    () => settle(false),
  );
  retiring = mine;
}

export const __защёлкаЗахвата = (): { взведена: boolean; снимаема: boolean } => ({ взведена: armed, снимаема: removable });

export function __сброситьЗащёлкуЗахвата(): void {
  armed = false;
  removable = true;
  retiring = null;
}
