#pragma once
// The configuration of this build, built once for all tests of the shell that only read it.

#include "shell/app_context.hpp"
#include "shell/embedded.hpp"

namespace kelu::shell::test_support {

inline const AppContext& shared_context() {
  static const AppContext context = build_app_context(embedded_context());
  return context;
}

}  // namespace kelu::shell::test_support
