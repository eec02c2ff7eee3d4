// What the site, cost, dimension and option rules share: fields by code,
// the carry-forward offer, and running another field's leave rules.
#pragma once
#include <string>
#include <string_view>

#include "form/fields.h"
#include "toolkit/keys.h"

namespace rules {

// Recalculate without a change test; the dimension list's full run with feeding.
constexpr Key kRecalc = static_cast<Key>(-3);
constexpr Key kRecalcAndFeed = static_cast<Key>(-4);

FieldRecord& field_at(std::string_view code);
// A field by section letter, page and field number as the codes show them (from 1).
FieldRecord& field_of(char section, int page, int number);
std::string value_of(const FieldRecord& f);
std::string trimmed_text(std::string_view text);
bool is_yes(const FieldRecord& f);   // y or Y
bool is_mark(const FieldRecord& f);  // holds X (either case)
// Stores a calculated number; redrawn while its section is the current one.
void put_calculated(FieldRecord& f, double value, char section);
// A number formatted for a field's width with the given decimals.
std::string number_text(const FieldRecord& f, double value, int decimals);
// Whether the field's page (section letter and page from 0) is the one being worked on.
bool on_page(char section, int page);

// The carry-forward offer (the carry rules' own): stores `text` in `dest`
// unless the appraiser changed it since the last carry and the carry option
// keeps it. True when stored.
bool offer_text(FieldRecord& dest, std::string_view text, std::string_view comparison, std::string_view code,
                std::string_view title);

// Runs the leave rules of the field `code` as if the cursor had just left it
// towards the next field with `old_text` in old-value slot 0; the cursor's
// context is restored afterwards.
void run_rules_of(std::string_view code, std::string_view old_text, Key key);

}  // namespace rules
