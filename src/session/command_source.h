#pragma once

namespace zarvo {

// The transport a command came by: what it may do depends on it. A viewer's data channel belongs to a
// session its password opened, and the signalling server is authenticated by TLS; a UDP datagram is
// known only by its source address, which anyone on the path can forge.
enum class CommandSource {
    DataChannel,
    Signalling,
    Udp,
};

}  // namespace zarvo
