// The index file from the harvests of every device: one record for each place, in page order,
// with the devices it exists on when that is not all of them.
import { canonical } from './harvest';
import { DEVICES, type Device, type IndexFile, type SearchRecord } from './records';

export interface DeviceHarvest {
  device: Device;
  записи: SearchRecord[];
  snapshots: number;
  исключено: number;
}

const keyOf = (record: SearchRecord) => JSON.stringify(canonical({ ...record, где: undefined }));

/** `sections`: the section order of the window; records keep their page order within a section. */
export function mergeHarvests(harvests: readonly DeviceHarvest[], sections: readonly string[]): IndexFile {
  const order: string[] = [];
  const records = new Map<string, SearchRecord>();
  const where = new Map<string, Set<Device>>();
  for (const harvest of harvests) {
    let previous: string | null = null;
    for (const record of harvest.записи) {
      const key = keyOf(record);
      if (!records.has(key)) {
        records.set(key, canonical({ ...record, где: undefined }));
        const after: number = previous === null ? -1 : order.indexOf(previous);
        const sectionStart = after >= 0 ? after + 1 : order.findIndex((known) => records.get(known)!.раздел === record.раздел);
        order.splice(after >= 0 ? after + 1 : sectionStart >= 0 ? sectionStart : order.length, 0, key);
      }
      where.set(key, (where.get(key) ?? new Set()).add(harvest.device));
      previous = key;
    }
  }
  const rank = (record: SearchRecord) => sections.indexOf(record.раздел);
  const записи = order
    .map((key) => {
      const found = where.get(key)!;
      const record = records.get(key)!;
      return found.size === DEVICES.length ? record : canonical({ ...record, где: DEVICES.filter((device) => found.has(device)) });
    })
    .map((record, at) => ({ record, at }))
    .sort((a, b) => rank(a.record) - rank(b.record) || a.at - b.at)
    .map(({ record }) => record);
  const settings = harvests.reduce((sum, harvest) => sum + harvest.записи.filter((record) => record.вид === 'настройка').length, 0);
  return {
    версия: 1,
    покрытие: { снимковСтраниц: harvests.reduce((sum, harvest) => sum + harvest.snapshots, 0), органов: settings, вМестах: settings, исключено: harvests.reduce((sum, harvest) => sum + harvest.исключено, 0) },
    записи,
  };
}
