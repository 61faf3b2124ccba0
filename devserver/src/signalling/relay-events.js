// Offers, answers and candidates pass between the two sides of a session, addressed by socket id:
// `sender` must be the emitting socket and `receiver` its peer in a live session.
import { candidateOf, isCandidate, isSessionDescription } from './checks.js';

export function relayEvents({ hub }) {
  return {
    async nativeWebRtcOffer(socket, data, refuse) {
      if (data.sender !== socket.id) return refuse('sender is not the emitting socket');
      const session = hub.sessions.get(data.receiver);
      if (session?.deviceSocketId !== socket.id) return refuse('receiver is not a controller of this device');
      if (data.deskUserUuid !== session.deviceUuid) return refuse("deskUserUuid is not this device's code");
      if (!isSessionDescription(data.sdp, 'offer')) return refuse('sdp must be {type: "offer", sdp: text}');
      session.relayed.offers += 1;
      hub.send(session.viewerSocketId, 'nativeWebRtcOffer', data);
      return undefined;
    },

    async nativeWebRtcAnswer(socket, data, refuse) {
      if (data.sender !== socket.id) return refuse('sender is not the emitting socket');
      const session = hub.sessions.get(socket.id);
      if (!session || data.receiver !== session.deviceSocketId)
        return refuse("receiver is not the device of this controller's session");
      if (!isSessionDescription(data.sdp, 'answer')) return refuse('sdp must be {type: "answer", sdp: text}');
      session.relayed.answers += 1;
      hub.send(session.deviceSocketId, 'nativeWebRtcAnswer', {
        sender: socket.id,
        receiver: session.deviceSocketId,
        sdp: { type: 'answer', sdp: data.sdp.sdp },
      });
      return undefined;
    },

    async nativeWebRtcCandidate(socket, data, refuse) {
      if (data.sender !== socket.id) return refuse('sender is not the emitting socket');
      if (!isCandidate(data.candidate)) return refuse('candidate must be {candidate, sdpMid, sdpMLineIndex}');
      const session = hub.sessionBetween(socket.id, data.receiver);
      if (!session) return refuse('sender and receiver share no session');
      if (session.viewerSocketId === socket.id) {
        session.relayed.viewerCandidates += 1;
        hub.send(session.deviceSocketId, 'nativeWebRtcCandidate', {
          sender: socket.id,
          receiver: session.deviceSocketId,
          candidate: candidateOf(data.candidate),
        });
      } else {
        session.relayed.deviceCandidates += 1;
        hub.send(session.viewerSocketId, 'nativeWebRtcCandidate', data);
      }
      return undefined;
    },
  };
}
