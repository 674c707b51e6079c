#include "tool_command.h"

namespace tool {

QList<Command> importCommands() {
    return {};
}

} // namespace tool
