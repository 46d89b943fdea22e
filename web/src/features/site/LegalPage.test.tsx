import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LegalPage } from './LegalPage';
import { currentSection, readingLine, readingProgress } from './legalReading';
import { legalDate, sellerPassage } from './legalDocuments';

// jsdom lays nothing out, so it has no scrolling to a section.
beforeEach(() => {
  Element.prototype.scrollIntoView = vi.fn();
});

afterEach(() => {
  cleanup();
  delete window.__QUORIN_INTERNALS__;
});

describe('reading position', () => {
  it.each([
    // At the top the line sits at the offset: the first section whose top passed it is current.
    [{ offset: 80, documentHeight: 5000, viewportHeight: 800, scrollY: 0 }, [100, 900, 1700], 0],
    [{ offset: 80, documentHeight: 5000, viewportHeight: 800, scrollY: 1000 }, [-900, 60, 700], 1],
    // At the very bottom the line reaches the viewport's foot, so a short last section becomes current.
    [{ offset: 80, documentHeight: 5000, viewportHeight: 800, scrollY: 4200 }, [-900, 200, 600], 2],
    // A page too short to scroll keeps the first section.
    [{ offset: 80, documentHeight: 600, viewportHeight: 800, scrollY: 0 }, [100, 300], 1],
  ])('%j with tops %j → %i', (view, tops, expected) => {
    expect(currentSection(tops, readingLine(view))).toBe(expected);
  });

  it('progress is empty on a page that does not scroll', () => {
    expect(readingProgress(0, 600, 800)).toBe(0);
    expect(readingProgress(2100, 5000, 800)).toBe(0.5);
  });
});

describe('legal texts', () => {
  it('dates read in long form with the year word', () => {
    expect(legalDate('2026-09-27')).toBe('27 сентября 2026 года');
  });

  it.each([
    [null, null, '.'],
    ['7700000000', null, '. Реквизиты: ИНН 7700000000.'],
    ['7700000000', '1027700000000', '. Реквизиты: ИНН 7700000000, ОГРН 1027700000000.'],
  ])('registration numbers %s and %s end the passage with %j', (инн, огрн, ending) => {
    expect(sellerPassage({ имя: 'QUORIN', почта: 'a@b', инн, огрн }).at(-1)).toBe(ending);
  });
});

describe('LegalPage', () => {
  it.each([
    [false, 'На главную'],
    [true, 'В приложение'],
  ])('inside the shell %s the way back reads %s', (inShell, text) => {
    if (inShell) window.__QUORIN_INTERNALS__ = { invoke: () => undefined, listen: () => undefined, emit: () => undefined };
    render(<LegalPage kind="terms" />);
    expect(screen.getByRole('link', { name: text }).getAttribute('href')).toBe('/');
  });

  it('a contents click marks its section; a Ctrl+click leaves the mark alone', () => {
    render(<LegalPage kind="community" />);
    const side = screen.getAllByRole('navigation', { name: 'Разделы' })[0];
    const target = side.querySelector<HTMLAnchorElement>('a[href="#zhaloby"]')!;
    fireEvent.click(side.querySelector('a[href="#spam"]')!, { ctrlKey: true });
    expect(side.querySelector('a[href="#spam"]')!.hasAttribute('data-here')).toBe(false);
    fireEvent.click(target);
    expect(target.getAttribute('data-here')).toBe('true');
    expect(location.hash).toBe('#zhaloby');
  });

  it('the phone bar opens the contents and Escape closes them back onto the button', () => {
    render(<LegalPage kind="privacy" />);
    const button = screen.getByRole('button', { name: 'Разделы' });
    fireEvent.click(button);
    expect(button.getAttribute('aria-expanded')).toBe('true');
    fireEvent.keyDown(button, { key: 'Escape' });
    expect(button.getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement).toBe(button);
  });
});
