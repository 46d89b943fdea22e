import { FriendsScene, GroupScene, HeroScene, ScreenScene, VoiceScene } from './LandingScenes';

const SCENES: Readonly<Record<string, () => React.JSX.Element>> = { hero: HeroScene, friends: FriendsScene, voice: VoiceScene, screen: ScreenScene };

export function ProductScene({ scene }: { scene: string }) {
  const Drawn = SCENES[scene] ?? GroupScene;
  return <Drawn />;
}
