#!/usr/bin/env node
// A tiny event store: exercises the corners of the JavaScript lexer.
'use strict';

import { readFile } from 'node:fs/promises';
export { EventStore as default };

/**
 * Keeps events in memory.
 * @param {string} name
 */
class EventStore extends Map {
  #count = 0;
  static VERSION = '1.0';

  constructor(name) {
    super();
    this.name = name;
  }

  get count() {
    return this.#count;
  }

  add(event) {
    if (!event || typeof event.type !== 'string') {
      throw new TypeError(`bad event: ${JSON.stringify(event)}`);
    }
    this.#count++;
    this.set(this.#count, { ...event, at: Date.now() });
    return this;
  }

  latest(kind) {
    const found = this.get(this.#count) ?? this.default;
    return [...new Set([found, kind])].filter((e) => e.delete !== true);
  }

  *[Symbol.iterator]() {
    yield* this.values();
  }
}

function numbers() {
  const dec = 1234567890;
  const sep = 1_000_000;
  const hex = 0xFFee;
  const oct = 0o755;
  const bin = 0b1010;
  const big = 123n;
  const bigHex = 0x1fn;
  const float = 3.14;
  const exp = 6.02e23;
  const neg = 1e-7;
  const leading = .5;
  const trailing = 5.;
  return dec + sep + hex + oct + bin + float + exp + neg + leading + trailing;
}

function strings(name) {
  const single = 'single \'quoted\'';
  const double = "double \"quoted\" \t\n";
  const template = `Hello, ${name}!`;
  const nested = `outer ${name ? `inner ${name.length}` : 'none'} end`;
  const multi = `first line
second line ${1 + 2}`;
  const continued = 'one \
two';
  const unclosed = "never closed
  return [single, double, template, nested, multi, continued];
}

function regexes(text) {
  const words = text.split(/\s+/);
  const email = /^[\w.+-]+@[\w-]+\.[a-z]{2,}$/i;
  const slash = /[/\]]+/g;
  const ratio = text.length / 2 / 3;
  const afterParen = (text.length) / 2;
  const afterKeyword = typeof /x/ === 'object';
  if (/^#/.test(text)) {
    return words.filter((w) => /\d/.test(w));
  }
  return [email, slash, ratio, afterParen, afterKeyword];
}

const arrow = async (url) => {
  try {
    const res = await fetch(url);
    return await res.json();
  } catch (err) {
    console.error(err);
  } finally {
    console.log('done');
  }
};

// #region helpers
const helpers = {
  double: (x) => x * 2,
  square(x) { return x ** 2; },
  [`key${1}`]: null,
};
// #endregion

for (let i = 0; i < 3; i++) {
  switch (i) {
    case 0:
      break;
    default:
      continue;
  }
}

for (const key in helpers) {
  while (false) {}
}

let maybe = helpers?.double ?? undefined;
maybe ||= NaN;
label: do {
  break label;
} while (true);

/* A block comment
   across lines */
export async function* generate() {
  yield 1;
  await readFile('x', 'utf8');
}
