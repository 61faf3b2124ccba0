// A JSON reader that keeps every number as the client wrote it and every object's own member order.
// The signature covers a re-serialisation of the body: a client that writes 1.0 (not 1), or puts
// "10" before "2" inside a nested object, must see the same text here as it signed.

/** A number literal kept as its source text. */
class RawNumber {
  constructor(text) {
    this.text = text;
  }
}

const NUMBER = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/y;
const MAX_DEPTH = 64;

class Reader {
  constructor(text) {
    this.text = text;
    this.pos = 0;
  }

  fail(what) {
    throw new SyntaxError(`${what} at position ${this.pos}`);
  }

  skipSpace() {
    while (this.pos < this.text.length && ' \t\n\r'.includes(this.text[this.pos])) this.pos += 1;
  }

  expect(char) {
    this.skipSpace();
    if (this.text[this.pos] !== char) this.fail(`expected '${char}'`);
    this.pos += 1;
  }

  value(depth) {
    if (depth > MAX_DEPTH) this.fail('nesting too deep');
    this.skipSpace();
    const char = this.text[this.pos];
    if (char === '{') return this.object(depth);
    if (char === '[') return this.array(depth);
    if (char === '"') return this.string();
    for (const [word, result] of [
      ['true', true],
      ['false', false],
      ['null', null],
    ]) {
      if (this.text.startsWith(word, this.pos)) {
        this.pos += word.length;
        return result;
      }
    }
    NUMBER.lastIndex = this.pos;
    const match = NUMBER.exec(this.text);
    if (!match) this.fail('unexpected character');
    this.pos += match[0].length;
    return new RawNumber(match[0]);
  }

  string() {
    const start = this.pos;
    this.pos += 1;
    while (this.pos < this.text.length && this.text[this.pos] !== '"') {
      this.pos += this.text[this.pos] === '\\' ? 2 : 1;
    }
    if (this.pos >= this.text.length) this.fail('unterminated string');
    this.pos += 1;
    // The slice is one complete string token; JSON.parse applies the escape and control-character rules.
    return JSON.parse(this.text.slice(start, this.pos));
  }

  object(depth) {
    const members = new Map();
    this.pos += 1;
    this.skipSpace();
    if (this.text[this.pos] === '}') {
      this.pos += 1;
      return members;
    }
    for (;;) {
      this.skipSpace();
      if (this.text[this.pos] !== '"') this.fail('expected a member name');
      const key = this.string();
      this.expect(':');
      members.set(key, this.value(depth + 1));
      this.skipSpace();
      if (this.text[this.pos] === '}') {
        this.pos += 1;
        return members;
      }
      this.expect(',');
    }
  }

  array(depth) {
    const items = [];
    this.pos += 1;
    this.skipSpace();
    if (this.text[this.pos] === ']') {
      this.pos += 1;
      return items;
    }
    for (;;) {
      items.push(this.value(depth + 1));
      this.skipSpace();
      if (this.text[this.pos] === ']') {
        this.pos += 1;
        return items;
      }
      this.expect(',');
    }
  }
}

/** Parses JSON text; objects become Maps (own order), numbers RawNumbers. Throws SyntaxError. */
export function parseLossless(text) {
  const reader = new Reader(text);
  const result = reader.value(0);
  reader.skipSpace();
  if (reader.pos !== text.length) reader.fail('trailing characters');
  return result;
}

/** Compact JSON of a value from parseLossless; strings are escaped as JSON.stringify escapes them. */
export function stringifyCompact(value) {
  if (value instanceof RawNumber) return value.text;
  if (value instanceof Map) {
    const parts = [];
    for (const [key, item] of value) parts.push(`${JSON.stringify(key)}:${stringifyCompact(item)}`);
    return `{${parts.join(',')}}`;
  }
  if (Array.isArray(value)) return `[${value.map(stringifyCompact).join(',')}]`;
  return JSON.stringify(value);
}
