import { describe, expect, it } from 'vitest';
import {
  KEPT_TEXTS,
  sentInSlices,
  sentNow,
  sharedEnds,
  textReceived,
  textToSend,
  type KeptText,
} from './bodyCompareWire';

/** Both sides of the wire: what the page sends and what the worker makes of it. */
function wire() {
  let ref = 1;
  const page: KeptText[] = [];
  const worker: KeptText[] = [];
  const decoder = new TextDecoder();
  return {
    send(text: string) {
      const transfer: ArrayBuffer[] = [];
      const sent = sentNow(
        textToSend(text, page, () => ref++),
        transfer,
      );
      return { sent, received: textReceived(sent, worker, decoder), transfer };
    },
    page,
    worker,
  };
}

const body = JSON.stringify(
  Array.from({ length: 3000 }, (_, i) => ({ id: i, name: `item ${i}` })),
  null,
  2,
);

describe('body texts on their way to the comparison worker', () => {
  it.each([
    ['a character typed near the start', body.replace('[', '[x')],
    ['a character typed at the very end', `${body}x`],
    ['a character deleted at the very start', body.slice(1)],
    ['a value changed in the middle', body.replace('"item 1500"', '"item 15OO"')],
    ['a run of one character made longer', body.replace('"id": 0', '"id": 00')],
    ['a stretch pasted in the middle', body.replace('"item 7"', `"item 7", ${'"p": 1, '.repeat(50)}"q": 2`)],
    ['a lone surrogate typed', body.replace('[', '[\ud800')],
    ['half of a pair replaced', `${body}\ud83d\ude00`.slice(0, -1) + '\udc00'],
  ])('%s arrives as an edit of the text before, exactly', (_label, next) => {
    const w = wire();
    const first = w.send(body);
    expect(first.sent.bytes).toBeDefined();
    expect(first.received).toBe(body);
    const second = w.send(next);
    expect(second.sent.edit).toBeDefined();
    expect(second.transfer).toHaveLength(0);
    expect(second.received).toBe(next);
  });

  it.each([
    ['an unrelated text', 'x'.repeat(body.length)],
    ['most of the text cut away', body.slice(0, 100)],
  ])('%s goes over whole', (_label, next) => {
    const w = wire();
    w.send(body);
    const second = w.send(next);
    expect(second.sent.edit).toBeUndefined();
    expect(second.received).toBe(next);
  });

  it('a text either side already holds goes by its number, and both sides keep the same few', () => {
    const w = wire();
    const texts = Array.from({ length: KEPT_TEXTS + 2 }, (_, i) => `${body}${'!'.repeat(i)}`);
    for (const t of texts) expect(w.send(t).received).toBe(t);
    expect(w.send(texts[texts.length - 1]).sent).toEqual({ ref: w.page[w.page.length - 1].ref });
    expect(w.page.map((t) => t.ref)).toEqual(w.worker.map((t) => t.ref));
    expect(w.page).toHaveLength(KEPT_TEXTS);
  });

  it.each([
    ['plain text', 'abc'.repeat(400_000)],
    ['a pair of surrogates across every piece', '\ud83d\ude00'.repeat(300_000)],
    ['text with a lone surrogate', `${'a'.repeat(300_000)}\ud800`],
  ])('%s of megabytes encoded in slices arrives exactly', async (_label, text) => {
    const transfer: ArrayBuffer[] = [];
    const sent = await sentInSlices(
      textToSend(text, [], () => 1),
      transfer,
      0,
    );
    expect(textReceived(sent, [], new TextDecoder())).toBe(text);
  });

  it('an edit of a text the worker no longer holds is not made up', () => {
    const w = wire();
    w.send(body);
    w.worker.length = 0; // e.g. a new worker
    expect(w.send(`${body}x`).received).toBeUndefined();
  });

  it.each([
    ['aaa', 'aaaa', 3, 0],
    ['abc', 'abc', 3, 0],
    ['abc', 'xbc', 0, 2],
    ['', 'a', 0, 0],
    ['abcabc', 'abc', 3, 0],
  ])('shared ends of %j and %j: %i and %i', (a, b, head, tail) => {
    expect(sharedEnds(a, b)).toEqual({ head, tail });
  });
});
