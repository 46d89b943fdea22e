// The text of a message through the markup renderer (React elements only), with the place's
// mentions, channels and custom emoji.
import { Markdown, type MessageEmojis } from '../markdown';
import { useRenderContext } from '../feed/renderContext';

export function MessageContent({ text, emojis }: { text: string; emojis?: MessageEmojis | null }) {
  const context = useRenderContext();
  return (
    // Its own direction, isolated, so that a control character in one message cannot turn what is around it.
    <div className="msg-text" dir="auto">
      <Markdown content={text} mentions={context?.mentions} channels={context?.channels} guildEmoji={context?.guildEmoji} emojis={emojis ?? undefined} />
    </div>
  );
}
