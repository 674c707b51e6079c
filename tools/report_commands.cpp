#include "tool_command.h"

namespace tool {

QList<Command> reportCommands() {
    return {};
}

} // namespace tool
