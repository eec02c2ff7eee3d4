// The three rule tables and their dispatchers.
#pragma once
#include <cstdint>
#include <span>

#include "toolkit/keys.h"

namespace rules {

// A rule takes the proposed next field (-1 leave the page, -2 leave and drop
// the key) and the key that ended the editing, and returns the field to go to.
using Rule = int (*)(int proposed, Key key);
using PageRule = void (*)(int page, char section);

struct Binding {
  char section;
  std::uint8_t page;
  std::uint8_t first;
  std::uint8_t last;
  Rule rule;
};
struct PageBinding {
  char section;
  std::uint8_t page;
  PageRule rule;
};

// The tables, each ending with its inert row.
std::span<const Binding> leave_table();
std::span<const Binding> entry_table();
std::span<const PageBinding> page_table();

int run_leave_rules(int proposed, Key key);
int run_entry_rules(int field, Key key);
void run_page_rules(int page, char section);

// The same matching over any table (tests give their own).
int dispatch(std::span<const Binding> table, int match_field, int proposed, Key key);
void dispatch_pages(std::span<const PageBinding> table, int page, char section);

// Installs run_page_rules as the page drawing's hook.
void install_page_rules();

int keep_proposal(int proposed, Key key);  // the inert rule
}  // namespace rules
