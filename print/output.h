// The output channel: every printed byte goes through one DOS device opened
// as a handle ('H') or one file opened as a stream ('S').
#pragma once
#include <cstddef>
#include <string_view>

namespace prt {

// CON, PRN, LPT1-LPT3, AUX, COM1, COM2 (any case) open as handles.
bool is_handle_device(std::string_view name);

void prtopen();
void prtclose();
void prtstr(std::string_view text);
void prt_fwrite(const char* data, std::size_t count);
void prtchr(int byte);

bool output_open();

// A job's pages: the page about to be sent is print page n (a device on
// blank paper draws that page's form beneath it); each page sent is counted.
void form_page_follows(int page);
void page_sent();
// The start and the end of a job: the document it makes is named after the
// report; at the end what it printed is kept for the user: how many pages
// went where, shown once at row 24 when the menu is back.
void job_begins();
void job_ends();
void show_job_summary();
void clear_job_summary();  // after the next key
char output_mode();  // 'H', 'S', or 0 when nothing was opened
// Raw (on) or cooked (off) device mode; false when the output is no device.
bool raw_mode(bool raw);

// The paper table's init and end commands, only when queuing is off.
void send_init();
void send_end();
// The interpreter's `docommand` runs paper table commands once it is there;
// until then a C command's bytes are sent and other types are skipped.
using CommandRunner = void (*)(std::string_view command);
void set_command_runner(CommandRunner run);
void run_paper_command(int index);

}  // namespace prt
