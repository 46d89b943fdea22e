// The text of a message, drawn as React text only.
export function MessageContent({ text }: { text: string }) {
  return <div className="msg-text">{text}</div>;
}
