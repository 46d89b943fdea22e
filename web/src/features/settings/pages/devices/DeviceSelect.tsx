// A list of labelled devices; without any, one disabled entry says why.
import { SelectBox } from '../../../../kit/SelectBox';
import type { Listed } from './audioDevices';

export function DeviceSelect(props: { label: string; devices: Listed[]; value: string; empty: string; disabled?: boolean; onChange: (id: string) => void }) {
  const { label, devices, value, empty, disabled = false, onChange } = props;
  const none = devices.length === 0;
  return (
    <div data-настройка={label}>
      <SelectBox
        label={label}
        value={none ? '' : value}
        options={none ? [{ value: '', label: empty, disabled: true }] : devices.map((device) => ({ value: device.id, label: device.name, disabled }))}
        disabled={none || disabled}
        onChange={onChange}
      />
    </div>
  );
}

/** The stored choice while it is listed, else the system default, else the first. */
export const shownDevice = (devices: Listed[], chosen: string): string =>
  devices.some((device) => device.id === chosen) ? chosen : devices.some((device) => device.id === 'default') ? 'default' : (devices[0]?.id ?? '');
