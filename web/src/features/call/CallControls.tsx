// The one controls bar of every call surface: the model's controls as buttons, cut into pods, with
// the microphone and sound carets, the "more" menu, and the measured promotion of "settings".
import { CaretUp, DotsThree } from '@phosphor-icons/react';
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { ContextMenu, type MenuItem } from '../menus';
import { useShallow } from 'zustand/react/shallow';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import { adjustLayout, control, controlsRow, groupRow, promotionStep, type Control, type ControlKey, type ControlsWorld, type Layout, type Surface } from './controlsModel';
import { controlIcon } from './controlIcons';
import { CONTROL_ACTIONS, type ControlAction } from './controlsWorld';

export type ButtonKind = 'ctl' | 'plate' | 'icon' | 'hang';
const KIND_CLASS: Record<ButtonKind, string> = { ctl: 'call-ctl', plate: 'voice-plate', icon: 'icon-btn', hang: 'call-hang' };

interface ButtonProps {
  действие: Control;
  вид: ButtonKind;
  размер: number;
  onНажать?: ControlAction;
  раскрыто?: boolean;
  className?: string;
  buttonRef?: (element: HTMLButtonElement | null) => void;
}

export function CallControlButton({ действие: item, вид, размер, onНажать, раскрыто, className, buttonRef }: ButtonProps) {
  const forbidden = item.показ.вид === 'погашена';
  const classes = [KIND_CLASS[вид], вид === 'ctl' && item.ключ === 'leave' ? 'leave' : null, className].filter(Boolean).join(' ');
  return (
    <button
      ref={buttonRef}
      type="button"
      className={classes}
      data-ctl={item.ключ}
      data-on={!forbidden && item.состояние.вкл ? '' : undefined}
      data-off={item.состояние.выкл ? '' : undefined}
      data-busy={item.состояние.занят ? '' : undefined}
      data-forbidden={forbidden ? '' : undefined}
      aria-disabled={forbidden || undefined}
      aria-pressed={item.состояние.вкл ?? item.состояние.выкл}
      aria-busy={item.состояние.занят || undefined}
      aria-expanded={раскрыто}
      aria-haspopup={item.ключ === 'soundboard' ? 'dialog' : undefined}
      aria-label={item.подпись}
      data-tip={item.подпись}
      onClick={(event) => {
        if (item.показ.вид === 'погашена') {
          store.showToast({ вид: 'служебное', id: `нельзя-${item.ключ}`, authorName: 'Звонок', preview: item.показ.причина });
          return;
        }
        onНажать?.(event.currentTarget);
      }}
    >
      {controlIcon(item, размер)}
    </button>
  );
}

const CARET: Partial<Record<ControlKey, { kind: 'input' | 'output'; label: string }>> = {
  mic: { kind: 'input', label: 'Микрофон и режим ввода' },
  deaf: { kind: 'output', label: 'Устройство вывода' },
};
const NO_GAP_STEP = 40;
const MENU_WIDTH = 304;

export interface CallControlsBarProps {
  поверхность: Surface;
  мир: ControlsWorld;
  вид?: ButtonKind;
  размер?: number;
  предел?: number;
  группами?: boolean;
  раскладка?: Layout;
  переопределить?: Partial<Record<ControlKey, ControlAction>>;
  ссылки?: Partial<Record<ControlKey, (element: HTMLButtonElement | null) => void>>;
  раскрыто?: Partial<Record<ControlKey, boolean>>;
  /** Opens the quick audio menu of a caret, anchored to its pod. */
  onCaret?: (kind: 'input' | 'output', pod: HTMLElement, trigger: HTMLElement) => void;
  /** Controls before and after the pods, measured as the bar's edges. */
  left?: ReactNode;
  right?: ReactNode;
  /** The call's own entries at the end of the "more" menu. */
  видЗвонка?: CallKindEntries;
  className?: string;
  children?: ReactNode;
}

export interface CallKindEntries {
  /** The conversation's ready row that rings someone again or invites into the call. */
  позвать?: MenuItem;
  /** The expanded call's view switches. */
  табличный?: boolean;
}

/** The call-kind rows of the "more" menu: the call-again row, then the expanded call's view switches and its settings. */
function callKindItems(entries: CallKindEntries | undefined, view: { speakerView: boolean; hideSelfView: boolean; hideNonVideo: boolean }): MenuItem[] {
  const first = entries?.позвать ? [entries.позвать] : [];
  if (!entries?.табличный) return first;
  const voice = () => useVoice.getState();
  return [
    ...first,
    { label: 'Табличный вид', checked: !view.speakerView, onClick: () => voice().setSpeakerView(!voice().speakerView) },
    { label: 'Показывать мне мою камеру', checked: !view.hideSelfView, onClick: () => voice().toggleSelfView() },
    { label: 'Показать участников без видео', checked: !view.hideNonVideo, onClick: () => voice().setHideNonVideo(!voice().hideNonVideo) },
    { label: 'Настройки голоса и видео', sep: true, onClick: () => store.openSettings('devices') },
  ];
}

/** With a layout, how many promotable controls the row holds, moved by each measurement of the free gap. */
function usePromotion(enabled: boolean, bar: React.RefObject<HTMLDivElement | null>, signature: string): number {
  const [step, setStep] = useState(0);
  useLayoutEffect(() => {
    const element = bar.current;
    if (!enabled || !element?.parentElement) return;
    const measure = () => {
      const pods = [...element.querySelectorAll<HTMLElement>(':scope > .call-pods > .call-pod, :scope > .call-pods > .call-tail')];
      if (pods.length === 0) return;
      const left = element.querySelector<HTMLElement>(':scope > .call-edge-left')?.offsetWidth ?? 0;
      const right = element.querySelector<HTMLElement>(':scope > .call-edge-right')?.offsetWidth ?? 0;
      const span = pods[pods.length - 1].getBoundingClientRect().right - pods[0].getBoundingClientRect().left;
      const style = getComputedStyle(element);
      const inner = element.clientWidth - parseFloat(style.paddingLeft || '0') - parseFloat(style.paddingRight || '0');
      const gap = (inner - span) / 2 - Math.max(left, right);
      const first = pods[0].firstElementChild as HTMLElement | null;
      const columnGap = parseFloat(getComputedStyle(pods[0]).columnGap || '');
      const stepWidth = (first?.offsetWidth ?? 0) + (Number.isFinite(columnGap) && columnGap > 0 ? columnGap : NO_GAP_STEP);
      setStep((current) => promotionStep(current, gap, stepWidth));
    };
    // Measured after every render whose row changed, and on every resize of the container.
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element.parentElement);
    return () => observer.disconnect();
  }, [enabled, bar, signature, step]);
  return step;
}

export function CallControlsBar(props: CallControlsBarProps) {
  const { поверхность, мир, вид = 'ctl', размер = 20, предел, группами = false, раскладка, переопределить, ссылки, раскрыто, onCaret, left, right, видЗвонка, className, children } = props;
  const view = useVoice(useShallow((state) => ({ speakerView: state.speakerView, hideSelfView: state.hideSelfView, hideNonVideo: state.hideNonVideo })));
  const bar = useRef<HTMLDivElement>(null);
  const [moreAt, setMoreAt] = useState<{ x: number; y: number; rect: DOMRect } | null>(null);
  const actionOf = (key: ControlKey) => переопределить?.[key] ?? CONTROL_ACTIONS[key];
  const present = new Set(controlsRow(поверхность, мир).row.map((item) => item.ключ));

  let groups: Control[][];
  let menu: Control[];
  const camLive = control('cam', мир).показ.вид === 'живая';
  const signatureBase = раскладка ? JSON.stringify(раскладка) : поверхность;
  const step = usePromotion(раскладка !== undefined, bar, `${signatureBase}:${[...present].join(',')}:${camLive}`);
  if (раскладка) {
    const adjusted = adjustLayout(раскладка, step, camLive);
    groups = adjusted.группы.map((group) => group.filter((key) => present.has(key)).map((key) => control(key, мир))).filter((group) => group.length > 0);
    menu = adjusted.вМеню.filter((key) => present.has(key)).map((key) => control(key, мир));
  } else {
    const { row, menu: overflow } = controlsRow(поверхность, мир, предел);
    groups = группами ? groupRow(row) : [row];
    menu = overflow;
  }

  const button = (item: Control, kind: ButtonKind) => (
    <CallControlButton key={item.ключ} действие={item} вид={kind} размер={размер} onНажать={actionOf(item.ключ)} раскрыто={раскрыто?.[item.ключ]} buttonRef={ссылки?.[item.ключ]} />
  );
  const split = (item: Control) => {
    const caret = CARET[item.ключ];
    if (!раскладка || !caret || !onCaret) return button(item, вид);
    return (
      <span key={item.ключ} className="split-btn call-split">
        {button(item, вид)}
        <button
          type="button"
          className="call-caret"
          aria-label={caret.label}
          data-tip={caret.label}
          onClick={(event) => onCaret(caret.kind, event.currentTarget.closest<HTMLElement>('.call-pod') ?? event.currentTarget, event.currentTarget)}
        >
          <CaretUp size={12} weight="bold" />
        </button>
      </span>
    );
  };
  const menuItems: MenuItem[] = menu.map((item) => ({
    label: item.подпись,
    icon: controlIcon(item, 16),
    disabled: item.показ.вид === 'погашена',
    onClick: () => {
      const trigger = bar.current?.querySelector<HTMLElement>('.call-more');
      if (trigger) actionOf(item.ключ)?.(trigger);
    },
  }));
  const kindItems = callKindItems(видЗвонка, view);
  if (kindItems.length > 0 && menuItems.length > 0) kindItems[0] = { ...kindItems[0], sep: true };
  menuItems.push(...kindItems);
  const isTail = (group: Control[]) => group.length === 1 && group[0].ключ === 'leave';
  const lastPod = groups.map(isTail).lastIndexOf(false);

  if (!раскладка && !группами) {
    return (
      <div ref={bar} className={['call-bar', className].filter(Boolean).join(' ')} data-surface={поверхность}>
        {groups[0]?.map((item) => button(item, вид))}
        {children}
      </div>
    );
  }
  return (
    <div ref={bar} className={['call-bar', 'call-bar-grouped', className].filter(Boolean).join(' ')} data-surface={поверхность} data-promoted={step}>
      {left ? <div className="call-edge-left">{left}</div> : null}
      <div className="call-pods">
        {groups.map((group, index) =>
          isTail(group) ? (
            <div key="tail" className="call-tail">
              {children}
              {button(group[0], 'hang')}
            </div>
          ) : (
            <div key={group[0].ключ} className="call-pod">
              {group.map(split)}
              {index === lastPod && menuItems.length > 0 ? (
                <button
                  type="button"
                  className="call-ctl call-more"
                  aria-label="Другие настройки"
                  data-tip="Другие настройки"
                  aria-expanded={moreAt !== null}
                  onClick={(event) => {
                    const box = event.currentTarget.getBoundingClientRect();
                    setMoreAt(moreAt ? null : { x: box.left, y: box.top, rect: box });
                  }}
                >
                  <DotsThree size={размер} weight="bold" />
                </button>
              ) : null}
            </div>
          ),
        )}
      </div>
      {right ? <div className="call-edge-right">{right}</div> : null}
      {moreAt ? (
        <ContextMenu x={moreAt.x} y={moreAt.y} items={menuItems} onClose={() => setMoreAt(null)} ariaLabel="Другие настройки" header="Другие настройки" width={MENU_WIDTH} якорь={moreAt.rect} сторона="верх" />
      ) : null}
    </div>
  );
}
