/*
 * Picks the mark table and grid size for print pages 1 to 3; other page numbers give an empty
 * sheet.
 */
#include "print/sheets.h"

namespace prt {
namespace {

using K = pc::FormMark::Kind;
#include "print/sheets_data.inc"

}  // namespace

pc::FormSheet form_sheet(int page) {
  switch (page) {
    case 1: return {kSheet1, kSheet1Rows, kSheet1Cols};
    case 2: return {kSheet2, kSheet2Rows, kSheet2Cols};
    case 3: return {kSheet3, kSheet3Rows, kSheet3Cols};
    default: return {};
  }
}

}  // namespace prt
