// The DeepFilterNet model's loader, its state and whether it is known to be cached.
import { useEffect, useState } from 'react';
import { engineTools, type DeepFilterModel, type DeepFilterModelState } from '../../../../store/voice';

/** The engine's model loader and its state, followed while a line or hint shows. */
export function useDeepFilterModel(): { model: DeepFilterModel | null; state: DeepFilterModelState; cached: boolean | null; inBuild: boolean | null } {
  const [model, setModel] = useState<DeepFilterModel | null>(null);
  const [state, setState] = useState<DeepFilterModelState>({ вид: 'нет' });
  const [cached, setCached] = useState<boolean | null>(null);
  const [inBuild, setInBuild] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    let unsubscribe = () => {};
    void engineTools().then((tools) => {
      if (!live || !tools) return;
      const loader = tools.deepFilter;
      setModel(loader);
      setState(loader.состояние());
      setCached(loader.cachedKnown());
      setInBuild(loader.inBuild());
      unsubscribe = loader.subscribe((next) => {
        setState(next);
        if (next.вид === 'готово') setCached(true);
      });
      void loader.isCached().then((known) => live && setCached(known), () => undefined);
    });
    return () => {
      live = false;
      unsubscribe();
    };
  }, []);
  return { model, state, cached, inBuild };
}
