// The viewer page's key table: the browser's physical key names to the device's key codes, which
// number the keys of a full keyboard row by row.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

function pageInput() {
  const window = { zarvo: {} };
  const source = readFileSync(new URL('../public/viewer/input.js', import.meta.url), 'utf8');
  vm.runInNewContext(source, { window, document: { getElementById: () => null }, TextEncoder });
  return window.zarvo;
}

test('every key name maps to the device code of its place on the keyboard', () => {
  const { keyCodes } = pageInput();
  const expected = {
    Escape: 0,
    F1: 1,
    F24: 24,
    PrintScreen: 25,
    Backquote: 28,
    Digit1: 29,
    Digit0: 38,
    Backspace: 41,
    PageUp: 44,
    NumpadDivide: 47,
    Tab: 50,
    KeyQ: 51,
    KeyP: 60,
    Delete: 64,
    Numpad7: 67,
    CapsLock: 71,
    KeyA: 72,
    KeyL: 80,
    Enter: 83,
    ShiftLeft: 87,
    KeyZ: 88,
    KeyM: 94,
    ShiftRight: 98,
    ArrowUp: 99,
    Numpad1: 100,
    NumpadEnter: 103,
    ControlLeft: 104,
    MetaLeft: 105,
    AltLeft: 108,
    ControlRight: 110,
    MetaRight: 111,
    AltRight: 113,
    Space: 116,
    ContextMenu: 117,
    ArrowLeft: 119,
    ArrowRight: 121,
    Numpad0: 122,
    NumpadDecimal: 123,
    MediaTrackNext: 132,
  };
  for (const [name, code] of Object.entries(expected)) assert.equal(keyCodes.get(name), code, name);
  // NumLock's place has no device code.
  assert.equal(keyCodes.has('NumLock'), false);
  assert.ok([...keyCodes.values()].every((code) => code !== 45 && code >= 0 && code <= 136));
});

test('pointer positions always reach the device as reals', () => {
  const zarvo = pageInput();
  const sent = [];
  Object.assign(zarvo, { randomId: () => 'R', sendText: (text) => sent.push(text) });
  zarvo.moveTo(2, 0, 1);
  assert.match(sent[0], /"x":0\.000000,"y":1\.000000,"screenid":2/);
  assert.deepEqual(JSON.parse(sent[0]).data, { type: 'mouseMove', x: 0, y: 1, screenid: 2 });
});
