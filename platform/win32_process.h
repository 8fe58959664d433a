#pragma once
// This process's own command line, and the console of whoever started it. The exe is a GUI
// program, so it has a console only by borrowing its parent's.

#include <string>
#include <string_view>
#include <vector>

namespace marquell {

// This program's own file, as the system names processes' images; empty when it cannot tell.
std::wstring own_image_path();

// The arguments in UTF-8, without the program's own name.
std::vector<std::string> command_line_arguments();

enum class ConsoleStream { output, error };

// Writes to the standard handle the process inherited (a pipe or a file takes UTF-8), or else to
// the console of the parent process; without either the text goes nowhere.
void write_to_console(ConsoleStream stream, std::string_view utf8);

}  // namespace marquell
