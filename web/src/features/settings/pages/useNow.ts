// The time a page's texts are counted from, renewed at every new minute.
import { useEffect, useState } from 'react';
import { onMinute } from '../../../shared/minuteClock';

export function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => onMinute(() => setNow(Date.now())), []);
  return now;
}
