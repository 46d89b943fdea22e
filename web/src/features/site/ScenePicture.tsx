// A picture of the public pages: eager inside `Eager`, lazy elsewhere, and gone when it fails to load.
import { createContext, useContext, type ReactNode } from 'react';

const EagerContext = createContext(false);

export function Eager({ children }: { children: ReactNode }) {
  return <EagerContext.Provider value={true}>{children}</EagerContext.Provider>;
}

export function ScenePicture({ src, width, height, className }: { src: string; width: number; height: number; className?: string }) {
  const eager = useContext(EagerContext);
  return (
    <img
      className={className}
      src={src}
      width={width}
      height={height}
      alt=""
      loading={eager ? 'eager' : 'lazy'}
      decoding="async"
      onError={(event) => {
        event.currentTarget.hidden = true;
      }}
    />
  );
}
