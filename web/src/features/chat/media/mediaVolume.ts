// Whether the engine lets the page set a media element's volume (some mobile engines ignore it).
let answer: boolean | null = null;

export function volumeSettable(): boolean {
  if (answer === null) {
    const probe = document.createElement('audio');
    probe.volume = 0.5;
    answer = Math.abs(probe.volume - 0.5) < 1e-6;
  }
  return answer;
}
