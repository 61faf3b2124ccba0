// Until a peer connection has gathered all its candidates: the benchmark's pages pass them inside
// their descriptions, with no signalling server between them.
'use strict';

window.iceGathered = (connection) =>
  new Promise((resolve) => {
    if (connection.iceGatheringState === 'complete') return resolve();
    connection.addEventListener('icegatheringstatechange', () => {
      if (connection.iceGatheringState === 'complete') resolve();
    });
    return undefined;
  });
