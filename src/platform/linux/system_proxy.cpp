#include "platform/system_proxy.hpp"

namespace kelu::platform {

// No per-user registry here: the environment variables are the only source.
SystemProxyReadResult read_system_proxy_settings() {
  return SystemProxyError{SystemProxyError::Kind::os, 2,
                          "no system proxy settings on this platform"};
}

}  // namespace kelu::platform
