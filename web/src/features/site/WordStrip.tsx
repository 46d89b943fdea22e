// The scrolling strip of words between the hero and the features; it runs only while it is seen.
import { Fragment, useEffect, useRef, useState } from 'react';
import { BrandMark } from '../../kit/BrandMark';

const WORDS = ['Общайся', 'Говори', 'Играй', 'Смотри'];

export function WordStrip() {
  const strip = useRef<HTMLDivElement>(null);
  const [running, setRunning] = useState(false);
  useEffect(() => {
    const host = strip.current;
    if (!host || typeof IntersectionObserver === 'undefined') return;
    let seen = false;
    const update = () => setRunning(seen && document.visibilityState === 'visible');
    const observer = new IntersectionObserver(([entry]) => {
      seen = entry?.isIntersecting ?? false;
      update();
    });
    observer.observe(host);
    document.addEventListener('visibilitychange', update);
    return () => {
      observer.disconnect();
      document.removeEventListener('visibilitychange', update);
    };
  }, []);
  return (
    <div className="lp-strip" ref={strip}>
      <span className="lp-sr">{WORDS.map((word) => `${word}.`).join(' ')}</span>
      <div className="lp-strip-track" aria-hidden="true" data-running={running ? 'true' : 'false'}>
        {[0, 1].map((copy) =>
          WORDS.map((word) => (
            <Fragment key={`${copy}-${word}`}>
              <span className="lp-strip-word">{word}</span>
              <BrandMark size={54} accent="currentColor" />
            </Fragment>
          )),
        )}
      </div>
    </div>
  );
}
