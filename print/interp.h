// The PAK interpreter: runs the loaded block table block by block and
// executes each command.
#pragma once
#include <string>
#include <string_view>

namespace prt {

// start 0: load the PAK; -1: load it and run every block; -2: run every block
// of the PAK already loaded; n > 0: run block n-1 only. With `title` each
// block's title is shown at (row, col). Non-zero when printing was stopped.
int propak(std::string_view pak_name, int start, bool title, int row, int col);

// Executes one command text (type character and operand); also the paper
// table's commands.
void docommand(std::string_view command);

// 1 when printing is to stop: the stop flag, or P typed and confirmed.
int stop_key();

// Shows a block's title at the interpreter's title place, when it has one.
void show_block_title(int block);

}  // namespace prt
