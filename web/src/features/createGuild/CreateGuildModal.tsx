// The add-server dialog: pick a template, or join by a pasted invite; then name the new server and
// give it an icon. Only the template's id goes to the service, which builds the channels shown here.
import { Hash, SpeakerHigh } from '@phosphor-icons/react';
import { useState, type ReactNode } from 'react';
import { DocLink } from '../../kit/DocLink';
import { Modal } from '../../kit/Modal';
import { useSession } from '../../services/session/useSession';
import { GUILD_TEMPLATES, type GuildTemplate } from '../../shared/guildTemplates';
import { inviteAddress } from '../../shared/inviteAddress';
import * as store from '../../store';
import { GUILD_NAME_MAX, inviteCodeFrom, presetGuildName, templateCountLine } from './createSteps';
import { GuildIconField } from './GuildIconField';
import { TemplateIcon } from './TemplateIcon';
import './createGuild.css';

type Step = { kind: 'choose' } | { kind: 'join' } | { kind: 'name'; template: GuildTemplate };

function TemplateRow({ template, onPick }: { template: GuildTemplate; onPick: (template: GuildTemplate) => void }) {
  return (
    <button type="button" className="cg-row" onClick={() => onPick(template)}>
      <span className="cg-row-icon">
        <TemplateIcon id={template.id} />
      </span>
      <span className="cg-row-text">
        <strong>{template.label}</strong>
        <span>{templateCountLine(template)}</span>
      </span>
    </button>
  );
}

function TemplatePreview({ template }: { template: GuildTemplate }) {
  return (
    <section className="cg-preview" aria-label={`Шаблон «${template.label}»`}>
      <h3>Шаблон «{template.label}»</h3>
      <p>{template.lead}</p>
      {template.categories.map((category) => (
        <div key={category.name} className="cg-category">
          <span className="cg-category-name">{category.name}</span>
          <ul>
            {category.text.map((name) => (
              <li key={`t-${name}`}>
                <Hash size={14} aria-hidden="true" /> {name}
              </li>
            ))}
            {category.voice.map((name) => (
              <li key={`v-${name}`} className="cg-voice">
                <SpeakerHigh size={14} aria-hidden="true" /> {name}
              </li>
            ))}
          </ul>
        </div>
      ))}
    </section>
  );
}

function StepFooter({ label, disabled, busy, onBack, onGo }: { label: string; disabled: boolean; busy: boolean; onBack: () => void; onGo: () => void }) {
  return (
    <>
      <button type="button" className="cg-button" onClick={onBack}>
        Назад
      </button>
      <button type="button" className="cg-button primary" disabled={disabled || busy} aria-busy={busy || undefined} onClick={onGo}>
        {label}
      </button>
    </>
  );
}

export function CreateGuildModal({ onClose }: { onClose: () => void }) {
  const userName = useSession((state) => state.user?.name ?? '');
  const [step, setShownStep] = useState<Step>({ kind: 'choose' });
  const [invite, setInvite] = useState('');
  const [name, setName] = useState(() => presetGuildName(userName));
  const [icon, setIcon] = useState<string | null>(null);
  const [iconBusy, setIconBusy] = useState(false);
  const [busy, setBusy] = useState(false);
  // Leaving the naming step drops an icon upload under way, and with it its hold on "Создать".
  const setStep = (next: Step) => {
    setIconBusy(false);
    setShownStep(next);
  };

  const run = async (work: () => Promise<boolean>) => {
    if (busy) return;
    setBusy(true);
    const done = await work().catch(() => false);
    setBusy(false);
    if (done) onClose();
  };
  const code = inviteCodeFrom(invite);
  const joinNow = () =>
    code &&
    void run(async () => {
      const joined = await store.join(code);
      return joined || store.useApp.getState().заявкаНаВход?.code === code;
    });
  const canCreate = name.trim() !== '' && !iconBusy;
  const createNow = (template: GuildTemplate) => canCreate && void run(async () => (await store.createGuild(name.trim(), template.id, icon ?? undefined)) !== null);

  let title: string;
  let subtitle: string;
  let body: ReactNode;
  let footer: ReactNode;
  if (step.kind === 'choose') {
    title = 'Создайте свой сервер';
    subtitle = 'Сервер — место для своих: каналы для разговоров и комнаты для голоса. Создайте его и позовите друзей.';
    const pick = (template: GuildTemplate) => setStep({ kind: 'name', template });
    body = (
      <div className="cg-list">
        <TemplateRow template={GUILD_TEMPLATES[0]} onPick={pick} />
        <p className="cg-label">Начните с шаблона</p>
        {GUILD_TEMPLATES.slice(1).map((template) => (
          <TemplateRow key={template.id} template={template} onPick={pick} />
        ))}
      </div>
    );
    footer = (
      <div className="cg-foot-ask">
        <span>У вас уже есть приглашение?</span>
        <button type="button" className="cg-button" onClick={() => setStep({ kind: 'join' })}>
          Присоединиться к серверу
        </button>
      </div>
    );
  } else if (step.kind === 'join') {
    title = 'Присоединиться к серверу';
    subtitle = 'Введите приглашение, чтобы присоединиться к существующему серверу.';
    body = (
      <form
        className="cg-form"
        onSubmit={(event) => {
          event.preventDefault();
          joinNow();
        }}
      >
        <label className="cg-field">
          <span>Ссылка-приглашение</span>
          <input required value={invite} placeholder={inviteAddress('abc123')} onChange={(event) => setInvite(event.target.value)} />
        </label>
        <div className="cg-examples">
          <span>Приглашения должны выглядеть так:</span>
          <code>abc123</code>
          <code>{inviteAddress('abc123')}</code>
        </div>
      </form>
    );
    footer = <StepFooter label="Присоединиться к серверу" disabled={code === ''} busy={busy} onBack={() => setStep({ kind: 'choose' })} onGo={joinNow} />;
  } else {
    const { template } = step;
    title = 'Персонализируйте свой сервер';
    subtitle = 'Дайте серверу имя и значок — и то и другое можно сменить в любой момент.';
    body = (
      <div className="cg-form">
        <GuildIconField name={name} icon={icon} onIcon={setIcon} onBusy={setIconBusy} />
        <label className="cg-field">
          <span>Название сервера</span>
          <input
            value={name}
            maxLength={GUILD_NAME_MAX}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') createNow(template);
            }}
          />
        </label>
        <TemplatePreview template={template} />
        <p className="cg-legal">
          Создавая сервер, вы соглашаетесь с <DocLink href="/community-guidelines">Правилами сообщества</DocLink>.
        </p>
      </div>
    );
    footer = <StepFooter label="Создать" disabled={!canCreate} busy={busy} onBack={() => setStep({ kind: 'choose' })} onGo={() => createNow(template)} />;
  }

  return (
    <Modal title={title} подпись={subtitle} onClose={onClose} footer={footer} шапкаПоЦентру className="cg-modal" шаг={['choose', 'join', 'name'].indexOf(step.kind) + 1}>
      {body}
    </Modal>
  );
}
