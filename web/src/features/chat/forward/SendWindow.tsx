// The window both "Переслать" and "Поделиться профилем" are: places to pick, then under them what goes
// out, the failures of the last round, the comment and the send button.
import type { ReactNode } from 'react';
import { Modal } from '../../../kit/Modal';
import { CommentField } from './CommentField';
import { TargetPicker, type TargetPickerProps } from './TargetPicker';

export interface SendWindowProps {
  title: string;
  subtitle: string;
  onClose: () => void;
  portalRoot?: HTMLElement | null;
  /** What goes out, shown above the comment. */
  summary: ReactNode;
  /** The last round's failures: a heading and its paragraphs; null when nothing failed. */
  failure: { heading: string; paragraphs: string[] } | null;
  comment: { value: string; onChange: (value: string) => void; readOnly?: boolean };
  button: { label: string; disabled: boolean };
  picker: Omit<TargetPickerProps, 'onSend'>;
  onSend: () => void;
}

export function SendWindow({ title, subtitle, onClose, portalRoot, summary, failure, comment, button, picker, onSend }: SendWindowProps) {
  return (
    <Modal
      title={title}
      подпись={subtitle}
      onClose={onClose}
      portalRoot={portalRoot}
      className="forward-modal"
      footer={
        <div className="forward-foot">
          {summary}
          {failure ? (
            <div className="forward-failure" role="alert">
              <strong>{failure.heading}</strong>
              {failure.paragraphs.map((paragraph) => (
                <p key={paragraph}>{paragraph}</p>
              ))}
            </div>
          ) : null}
          <CommentField value={comment.value} onChange={comment.onChange} onEnter={onSend} readOnly={comment.readOnly} />
          <button type="button" className="button primary" disabled={button.disabled} onClick={onSend}>
            {button.label}
          </button>
        </div>
      }
    >
      <TargetPicker {...picker} onSend={onSend} />
    </Modal>
  );
}
