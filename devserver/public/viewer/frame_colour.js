// The colour of a video's decoded frames, read cheaply: a 2x2 block copied out of the
// frame's own planes (WebCodecs), no drawing and no read-back of the whole picture. Shared by the
// viewer page and the benchmark's pages.
'use strict';

window.frameColours = (() => {
  // Calls onFrame(metadata) for every decoded frame of `video`, and while sampling() is true also
  // onColour(colour, shownAt, times) (shownAt: when the frame was handed to the display, in ms since
  // the epoch; times: the frame's RTP time stamp and when it was received, decoded in how long and
  // handed to the display, as the browser reports them), in the order the frames were shown.
  function watchFrames(video, { onFrame, sampling, onColour }) {
    let sampled = Promise.resolve();
    const onVideoFrame = (_now, metadata) => {
      video.requestVideoFrameCallback(onVideoFrame);
      onFrame(metadata);
      if (!sampling()) return;
      const shownAt = performance.timeOrigin + shownTime(metadata);
      const times = timesOf(metadata);
      const frame = new VideoFrame(video);
      sampled = sampled
        .then(() => colourOfFrame(frame))
        .then((colour) => onColour(colour, shownAt, times))
        .catch((error) => console.error('cannot sample the picture', String(error)));
    };
    video.requestVideoFrameCallback(onVideoFrame);
  }

  // When a frame was handed to the display (where the browser does not say, now: the callback runs
  // after that), and never before it arrived. Not the callback's `now`: that is the start of the display frame, which can be before
  // the frame was even received.
  function shownTime({ presentationTime, receiveTime }) {
    return Math.max(presentationTime ?? performance.now(), receiveTime ?? 0);
  }

  // A received frame's times in ms since the epoch (null where the browser does not say).
  function timesOf({ rtpTimestamp, receiveTime, processingDuration, presentationTime }) {
    const since = (time) => (time === undefined ? null : performance.timeOrigin + time);
    return {
      rtpTimestamp: rtpTimestamp ?? null,
      receivedAt: since(receiveTime),
      decodeMs: processingDuration === undefined ? null : processingDuration * 1000,
      presentedAt: since(presentationTime),
    };
  }

  // The colour ('rrggbb') of a frame from a 2x2 block; closes the frame. The block is off the middle,
  // where a display's pointer starts and a captured cursor is drawn.
  async function colourOfFrame(frame) {
    try {
      const { x, y, width, height } = frame.visibleRect;
      const rect = { x: (x + (width * 3) / 8) & ~1, y: (y + (height * 3) / 8) & ~1, width: 2, height: 2 };
      const bytes = new Uint8Array(frame.allocationSize({ rect }));
      const planes = await frame.copyTo(bytes, { rect });
      const [r, g, b] = rgbOf(frame.format, frame.colorSpace, bytes, planes);
      return ((r << 16) | (g << 8) | b).toString(16).padStart(6, '0');
    } finally {
      frame.close();
    }
  }

  // The first pixel of a copied block as [r, g, b].
  function rgbOf(format, colorSpace, bytes, planes) {
    const at = (plane, index = 0) => bytes[planes[plane].offset + index];
    switch (format) {
      case 'RGBA':
      case 'RGBX':
        return [at(0), at(0, 1), at(0, 2)];
      case 'BGRA':
      case 'BGRX':
        return [at(0, 2), at(0, 1), at(0)];
      case 'NV12':
        return rgbOfYuv(at(0), at(1), at(1, 1), colorSpace);
      case 'I420':
      case 'I420A':
      case 'I422':
      case 'I444':
        return rgbOfYuv(at(0), at(1), at(2), colorSpace);
      default:
        throw new Error(`unknown pixel format ${format}`);
    }
  }

  function rgbOfYuv(y, u, v, colorSpace) {
    const [kr, kb] = colorSpace?.matrix === 'bt709' ? [0.2126, 0.0722] : [0.299, 0.114];
    const full = colorSpace?.fullRange === true;
    const luma = full ? y : ((y - 16) * 255) / 219;
    const cb = full ? u - 128 : ((u - 128) * 255) / 224;
    const cr = full ? v - 128 : ((v - 128) * 255) / 224;
    const kg = 1 - kr - kb;
    const r = luma + 2 * (1 - kr) * cr;
    const b = luma + 2 * (1 - kb) * cb;
    const g = (luma - kr * r - kb * b) / kg;
    const clamp = (value) => Math.max(0, Math.min(255, Math.round(value)));
    return [clamp(r), clamp(g), clamp(b)];
  }

  return { watchFrames, colourOfFrame };
})();
