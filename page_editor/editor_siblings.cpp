// Which sibling programs a report's form tag may be handed to.
#include <array>
#include <string_view>

#include "page_editor/page_editor.h"

namespace form {
namespace {

// Looks up a report's form tag in fixed lists, one for each kind of sibling program. A tag has to
// match an entry exactly, colon included, so "1073" is not found where "1073:" is. The review list
// also carries a command template for each tag, and the last function passes on the report's own
// tag.
struct ReviewEntry {
  std::string_view tag;
  std::string_view command;
};
constexpr std::array kReviewList{
    ReviewEntry{"URA:", "QX_&LTYPE&.COM &DATPATH&&FILE& QXURR.TXT &PP3& VIEW"},
    ReviewEntry{"1073:", "QX73_&LTYPE&.COM &DATPATH&&FILE& QXCNR.TXT &PP3& VIEW"},
};
constexpr std::array<std::string_view, 1> kScanList{"URA:"};
constexpr std::array<std::string_view, 12> kDataServiceList{"URA:", "1073:", "704:", "LFR:",  "1025:", "CRS:",
                                                            "RPUD:", "UPA:", "RAS:", "ROV:", "RHA:", "MHAR:"};
constexpr std::array<std::string_view, 8> kCompsList{"URA:", "ERC:", "RHA:", "TCF:", "704:", "1073:", "ROV:", "RAS:"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view tag) {
  for (auto t : list)
    if (t == tag) return true;
  return false;
}

}  // namespace

bool tag_in_comps_list(std::string_view tag) { return listed(kCompsList, tag); }
bool tag_in_data_service_list(std::string_view tag) { return listed(kDataServiceList, tag); }
bool tag_in_scan_list(std::string_view tag) { return listed(kScanList, tag); }
// Being listed means having a non-empty command, so a tag added to kReviewList needs no second
// list.
bool tag_in_review_list(std::string_view tag) { return !review_command(tag).empty(); }

// Placeholders such as &FILE& are returned unfilled. The view points at a literal and stays valid.
std::string_view review_command(std::string_view tag) {
  for (auto& e : kReviewList)
    if (e.tag == tag) return e.command;
  return {};
}

}  // namespace form

#include "report/report_file.h"

namespace form {
std::string_view form_tag() { return report_tag(); }
}  // namespace form
