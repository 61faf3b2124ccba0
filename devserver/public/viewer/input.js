// The viewer's input: pointer, wheel and keys over a screen's video, clipboard paste and file
// sending, as the device's remote commands. The same operations are on window.zarvo for harnesses.
'use strict';

(() => {
  const zarvo = window.zarvo;
  const CHUNK_BYTES = 16 * 1024;
  // Positions must reach the device as reals: a whole number written without a fraction is refused.
  const real = (value) => Math.min(1, Math.max(0, value)).toFixed(6);

  function command(data) {
    return zarvo.send('remoteCmd', data);
  }

  function moveTo(screenid, x, y) {
    return zarvo.sendText(
      `{"msgType":"remoteCmd","requestId":"${zarvo.randomId()}","data":{"type":"mouseMove",` +
        `"x":${real(x)},"y":${real(y)},"screenid":${Number.parseInt(screenid, 10)}}}`,
    );
  }

  const BUTTONS = ['Left', 'Middle', 'Right'];
  const press = (button = 0) => command({ type: `mouse${BUTTONS[button]}ButtonPress` });
  const release = (button = 0) => command({ type: `mouse${BUTTONS[button]}ButtonRelease` });
  const click = (button = 0) => press(button) && release(button);
  const scroll = (dx, dy) => command({ type: 'mouseScroll', dx, dy });

  // The device's key codes number the keys of a full keyboard row by row.
  const KEY_CODES = (() => {
    const rows = [
      ['Escape'],
      range('F', 1, 24),
      ['PrintScreen', 'ScrollLock', 'Pause', 'Backquote'],
      range('Digit', 1, 9),
      [
        'Digit0',
        'Minus',
        'Equal',
        'Backspace',
        'Insert',
        'Home',
        'PageUp',
        'NumLock',
        null,
        'NumpadDivide',
        'NumpadMultiply',
        'NumpadSubtract',
        'Tab',
      ],
      [...'QWERTYUIOP'].map((c) => `Key${c}`),
      ['BracketLeft', 'BracketRight', 'Backslash', 'Delete', 'End', 'PageDown'],
      range('Numpad', 7, 9),
      ['NumpadAdd', 'CapsLock'],
      [...'ASDFGHJKL'].map((c) => `Key${c}`),
      ['Semicolon', 'Quote', 'Enter'],
      range('Numpad', 4, 6),
      ['ShiftLeft'],
      [...'ZXCVBNM'].map((c) => `Key${c}`),
      ['Comma', 'Period', 'Slash', 'ShiftRight', 'ArrowUp'],
      range('Numpad', 1, 3),
      [
        'NumpadEnter',
        'ControlLeft',
        'MetaLeft',
        null,
        null,
        'AltLeft',
        null,
        'ControlRight',
        'MetaRight',
        null,
        'AltRight',
        null,
        null,
        'Space',
        'ContextMenu',
        null,
        'ArrowLeft',
        'ArrowDown',
        'ArrowRight',
        'Numpad0',
        'NumpadDecimal',
        'NumpadClear',
        'AudioVolumeMute',
        'AudioVolumeDown',
        'AudioVolumeUp',
        'MediaPlayPause',
        'MediaStop',
        null,
        'MediaTrackPrevious',
        'MediaTrackNext',
      ],
    ].flat();
    return new Map(rows.map((name, code) => [name, code]).filter(([name]) => name !== null && name !== 'NumLock'));
  })();
  function range(prefix, from, to) {
    return Array.from({ length: to - from + 1 }, (_, i) => `${prefix}${from + i}`);
  }

  // A modifier and a key may also go together as a pair of codes.
  const pressKey = (codes) => command({ type: 'keyboardPressKey', key: codes });
  const releaseKey = (codes) => command({ type: 'keyboardReleaseKey', key: codes });
  function typeKeys(codes) {
    return codes.every((code) => pressKey([code]) && releaseKey([code]));
  }
  const paste = (text, delay = 100) => command({ type: 'copyToClipboardAndCtrlV', text, delay });
  const copy = (text) => command({ type: 'copyToClipboard', text });

  // Every chunk as a binary frame (4-byte big-endian header length, ASCII JSON header, payload);
  // answers the transfer's key, or null when the channel refused a frame.
  function sendFileChunks(bytes) {
    const key = Math.floor(Math.random() * 2 ** 31);
    const data = bytes instanceof Uint8Array ? bytes : new TextEncoder().encode(String(bytes));
    for (let index = 0, offset = 0; offset < data.length || index === 0; index += 1, offset += CHUNK_BYTES) {
      const header = new TextEncoder().encode(JSON.stringify({ key, index }));
      const payload = data.subarray(offset, offset + CHUNK_BYTES);
      const frame = new Uint8Array(4 + header.length + payload.length);
      new DataView(frame.buffer).setUint32(0, header.length);
      frame.set(header, 4);
      frame.set(payload, 4 + header.length);
      if (!zarvo.sendBinary(frame)) return null;
    }
    return key;
  }

  // The chunks, then the closing message with the same key.
  function sendFile(name, bytes) {
    const key = sendFileChunks(bytes);
    return key !== null && zarvo.send('fileTransfer', { key, name });
  }

  // The screen id of a video: from the device's screen list, matched by stream id.
  function screenIdOf(streamId) {
    const record = (zarvo.screenInfo ?? []).find((screen) => screen.streamid === streamId);
    return record ? record.screenid : null;
  }

  function watchVideo(video, streamId) {
    const position = (event) => {
      const box = video.getBoundingClientRect();
      return [(event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height];
    };
    video.tabIndex = 0;
    video.addEventListener('pointermove', (event) => {
      const screenid = screenIdOf(streamId);
      if (screenid !== null) moveTo(screenid, ...position(event));
    });
    video.addEventListener('pointerdown', (event) => {
      video.focus();
      press(event.button);
      event.preventDefault();
    });
    video.addEventListener('pointerup', (event) => release(event.button));
    video.addEventListener('contextmenu', (event) => event.preventDefault());
    video.addEventListener('wheel', (event) => {
      scroll(Math.sign(event.deltaX), Math.sign(event.deltaY));
      event.preventDefault();
    });
    const keyHandler = (send) => (event) => {
      if (KEY_CODES.has(event.code)) send([KEY_CODES.get(event.code)]);
      event.preventDefault();
    };
    video.addEventListener('keydown', keyHandler(pressKey));
    video.addEventListener('keyup', keyHandler(releaseKey));
    video.addEventListener('paste', (event) => {
      paste(event.clipboardData.getData('text'));
      event.preventDefault();
    });
  }

  document.getElementById('fileInput')?.addEventListener('change', async (event) => {
    for (const file of event.target.files) sendFile(file.name, new Uint8Array(await file.arrayBuffer()));
    event.target.value = '';
  });

  Object.assign(zarvo, {
    keyCodes: KEY_CODES,
    moveTo,
    press,
    release,
    click,
    scroll,
    pressKey,
    releaseKey,
    typeKeys,
    paste,
    copy,
    sendFileChunks,
    sendFile,
    watchVideo,
  });
})();
