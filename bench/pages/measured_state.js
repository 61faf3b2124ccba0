// What a baseline's page tells the benchmark: the frames it showed so far and, while a measurement
// asks (zarvo.sampleColours), each change of the colour it shows, as the viewer page does.
'use strict';

window.zarvo = {
  frames: 0,
  colour: null,
  colourChanges: [],
  sampling: false,
  sampleColours(on) {
    this.sampling = Boolean(on);
    return this.sampling;
  },
};
