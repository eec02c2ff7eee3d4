// The generated tables behind fields.h (form_data.cpp, built by tools/gen_form.py).
#pragma once
#include "form/fields.h"

namespace form_data {
extern PageEntry pages[kPageCount + 1];
extern const char* const page_titles[kPageCount];
extern FieldRecord* const tables[kTableCount];
extern const ChoiceGroup choice_groups[];
extern const int choice_group_count;
// X-1 as built in, before the custom form file touches it.
extern const FieldRecord custom_builtin[];
}  // namespace form_data
