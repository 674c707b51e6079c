#include "tool_command.h"

namespace tool {

QList<Command> pdfCommands() {
    return {};
}

} // namespace tool
