#pragma once

#include "commands/command.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace moxtail::commands {

// A fixed list of commands with a lookup by exact name.
class CommandTable {
public:
    explicit CommandTable(std::vector<Command> commands);

    // Thread: any. nullptr for a name that is not in the table (no trimming, letter case counts).
    const Command* find(const std::string& name) const;
    const std::vector<Command>& commands() const { return m_commands; }

private:
    std::vector<Command> m_commands;
    std::unordered_map<std::string, std::size_t> m_index;
};

// The 59 commands the pages may invoke. Thread: any.
const CommandTable& command_table();

} // namespace moxtail::commands
