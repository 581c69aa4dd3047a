#pragma once
// The handler of the program's own named commands (everything not addressed to a plug-in).

#include <string_view>

#include "core/args.hpp"
#include "core/reply.hpp"

namespace kelu::app {

// Takes the command and answers it (now, or later from a task) and returns true; returns false
// without answering when the name is not one of the program's commands.
bool invoke_handler(std::string_view name, core::Args args, core::Responder respond);

}  // namespace kelu::app
