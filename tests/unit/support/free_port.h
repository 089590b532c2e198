// A port for a test's game server, chosen at run time.
#pragma once
#include "Platform/net.h"
#include "Platform/types.h"

namespace fixture {

// A port P with TCP P and UDP P and P + 1 free on this machine right now (the
// server listens on P and takes datagrams on P, a client on P + 1); 0 when
// none was found.
inline i32 FreePortPair() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    NetSocket probe = NetOpenTcp();
    NetAddress at{};
    bool ok = NetBind(probe, NetAddress{kNetLoopback, 0}) && NetLocalAddress(probe, &at) && at.port < 65534;
    NetSocket u1 = NetOpenUdp();
    NetSocket u2 = NetOpenUdp();
    ok = ok && NetBind(u1, NetAddress{kNetAnyAddress, at.port}) &&
         NetBind(u2, NetAddress{kNetAnyAddress, static_cast<u16>(at.port + 1)});
    NetClose(probe);
    NetClose(u1);
    NetClose(u2);
    if (ok) return at.port;
  }
  return 0;
}

}  // namespace fixture
