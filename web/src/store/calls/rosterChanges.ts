// Voice rosters that hold a person follow a change of their name.
import { followPersonChanges } from '../people';
import { setCalls } from './setCalls';

followPersonChanges(({ id, fields }) =>
  setCalls((state) => {
    if (!Object.values(state.voiceStates).some((roster) => roster.some((user) => user.id === id))) return {};
    const name = fields.name;
    return {
      voiceStates: Object.fromEntries(
        Object.entries(state.voiceStates).map(([channel, roster]) => [channel, roster.map((user) => (user.id === id && typeof name === 'string' ? { ...user, name } : user))]),
      ),
      voiceRosterVersion: state.voiceRosterVersion + 1,
    };
  }),
);
