// The two substitution passes of PAK command texts.
#include "print/replace.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/dos.h"
#include "print/messages.h"
#include "print/pconfig.h"
#include "print/printdata.h"
#include "print/state.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/utils.h"

namespace prt {
namespace {

using Value = std::optional<std::string>;
// `after` is the text behind the token's closing '&'.
using ValueFn = Value (*)(std::string_view after);

std::string location(int offset) { return compose_path(offset, ""); }

// An identifier of 0 counts as not set: its token becomes empty text, not "0".
std::string id_text(int which) {
  unsigned v = st().ids[which];
  return v ? std::to_string(v) : std::string{};
}

// Looks past the current token: in "&DATPATH&&FILE&" the text behind DATPATH& is "&FILE&", so the
// test holds when the report name also begins with DEFAULTS.
bool defaults_with_file(std::string_view after) {
  return after.starts_with("&FILE&") && is_defaults_name(st().report_name);
}

// PIMPATH and ADDPATH name the defaults location for the DEFAULTS report
// when its companion file lies there.
Value companion_location(std::string_view after, int own, char last) {
  if (defaults_with_file(after) &&
      pc::dos_exists(compose_path(sess::DEFPATH, companion_name("DEFAULTS", last))))
    return location(sess::DEFPATH);
  return location(own);
}

// Drops the first character of a paper command. A command of one character or none gives empty
// text, which the substr(0, 1) of INA& also accepts.
std::string command_rest(int index) {
  const std::string& c = config().paper.commands[index];
  return c.size() > 1 ? c.substr(1) : std::string{};
}

struct TokenDef {
  std::string_view name;  // with its closing '&'
  ValueFn value;
};

// Searched from the top, but the order of rows does not matter: each name ends in its only '&', so
// none is the start of another. The count must equal the number of rows, because a spare row would
// have an empty name, which every text starts with, and a null function.
const std::array<TokenDef, 26> kTokens = {{
    {"OUTDEV&", [](std::string_view) -> Value {
       return st().outdev.empty() ? config().paper.device : st().outdev;
     }},
    {"FILE&", [](std::string_view) -> Value { return report_base(st().report_name); }},
    {"APPR&", [](std::string_view) -> Value { return id_text(kAppr); }},
    {"RAPPR&", [](std::string_view) -> Value { return id_text(kRappr); }},
    {"CLIENT&", [](std::string_view) -> Value { return id_text(kClient); }},
    {"RVWR1&", [](std::string_view) -> Value { return id_text(kRvwr1); }},
    {"RVWR2&", [](std::string_view) -> Value { return id_text(kRvwr2); }},
    {"MASPATH&", [](std::string_view) -> Value { return location(sess::MASPATH); }},
    {"DATPATH&", [](std::string_view after) -> Value {
       // Unlike PIMPATH& and ADDPATH&, no file has to exist for the switch to the defaults
       // location.
       return location(defaults_with_file(after) ? sess::DEFPATH : sess::DATPATH);
     }},
    {"DEFPATH&", [](std::string_view) -> Value { return location(sess::DEFPATH); }},
    {"DOCPATH&", [](std::string_view) -> Value { return location(sess::DOCPATH); }},
    {"PIMPATH&", [](std::string_view after) { return companion_location(after, sess::PIMPATH, 'P'); }},
    {"ADDPATH&", [](std::string_view after) { return companion_location(after, sess::ADDPATH, 'A'); }},
    {"TEXTPATH&", [](std::string_view) -> Value { return location(sess::TEXTPATH); }},
    {"PAKPATH&", [](std::string_view) -> Value { return location(sess::PAKPATH); }},
    {"COMPATH&", [](std::string_view) -> Value { return location(sess::COMPATH); }},
    {"COPYPATH&", [](std::string_view) -> Value { return location(sess::COPYPATH); }},
    {"ARCPATH&", [](std::string_view) -> Value { return location(sess::ARCPATH); }},
    {"ORDER&", [](std::string_view) -> Value { return std::string(1, to_upper(st().order_f)); }},
    {"TEMP&", [](std::string_view) -> Value {
       // The one token whose value can be missing; nullopt then fails the whole pass instead of
       // leaving a path without its directory.
       TempPath t = temp_path();
       return t.ok ? Value{t.path} : std::nullopt;
     }},
    {"LTYPE&", [](std::string_view) -> Value { return command_rest(kAlignStart); }},
    {"INA&", [](std::string_view) -> Value { return command_rest(kAlignMark).substr(0, 1); }},
    {"PRTLINE&", [](std::string_view) -> Value { return std::to_string(st().prtline); }},
    {"PIC&", [](std::string_view) -> Value { return std::string{"N"}; }},
    {"APIC&", [](std::string_view) -> Value { return std::string{"1"}; }},
    {"PP3&", [](std::string_view) -> Value {
       for (std::string_view code : {"R-1-20", "R-1-51", "R-1-82"})
         if (trimmed_copy(field_text(code)).size()) return std::string{"TRUE"};
       return std::string{"FALSE"};
     }},
}};

bool is_set(int page, int field) {
  // Field codes are put together as page and field: is_set(2, 5) asks for "V-2-5".
  return !field_text("V-" + std::to_string(page) + "-" + std::to_string(field)).empty();
}

// Not just a query: once the page has text and a layout, the photo data is written here, and
// "TRUE" promises that the write succeeded.
std::string photo_value(int n) {
  if (!photo_has_text(n) || photo_layout(n).empty()) return "FALSE";
  return write_photo_data(n) ? "TRUE" : "FALSE";
}

// A text that grows up to a limit; a pass fails when it would pass it.
struct Out {
  std::string text;
  std::size_t limit;
  Quoting quoting = Quoting::kNone;
  bool refused = false;
  bool add(std::string_view v) {
    // A piece that does not fit is left out whole, so the text is never cut in the middle of a
    // value.
    if (text.size() + v.size() > limit) return false;
    text += v;
    return true;
  }
  // A token's value, quoted for the command it goes into.
  bool add_value(std::string_view v) {
    // Quoting comes before the limit check, so the added quotes count towards the limit.
    std::optional<std::string> q = quoted_value(v, quoting);
    if (!q) {
      // Lets replace() tell a value that cannot be quoted from a text that is too long or
      // malformed.
      refused = true;
      return false;
    }
    return add(*q);
  }
};

void warn_failed(const char* which, std::string_view source) {
  std::string s{source};
  warning("%s block %d, com %d <%.35s>", which, st().cur_block, st().cur_com, s.c_str());
}

// Copies the text around '&' tokens, "&&" standing for one '&'. `token` takes
// the text after a single '&' and gives how many characters it used, or
// nothing when the pass fails there.
template <class Token>
bool scan_tokens(std::string_view src, Out& out, Token token) {
  std::size_t i = 0;
  while (i < src.size()) {
    std::size_t amp = src.find('&', i);
    // Without a further '&', min() turns npos into the end of the text, so the tail is copied
    // before the next line returns.
    if (!out.add(src.substr(i, std::min(amp, src.size()) - i))) return false;
    if (amp == std::string_view::npos) return true;
    std::string_view rest = src.substr(amp + 1);
    if (rest.starts_with('&')) {
      if (!out.add("&")) return false;
      i = amp + 2;
      continue;
    }
    std::optional<std::size_t> used = token(rest);
    if (!used) return false;
    // The count starts behind the '&'. In "X&FILE&Y" the '&' is at 1 and FILE& uses 5, so the scan
    // goes on at 7, the 'Y'.
    i = amp + 1 + *used;
  }
  return true;
}

// Replaces the tokens of kTokens and passes unknown ones on unchanged, which is how the PHOTO
// tokens reach hard_replace().
bool first_pass(std::string_view src, Out& out) {
  return scan_tokens(src, out, [&](std::string_view rest) -> std::optional<std::size_t> {
    if (rest.empty()) {  // a last '&' closes what "&&" left: "&&FILE&"
      if (!out.add("&")) return std::nullopt;
      return 0;
    }
    for (const TokenDef& t : kTokens) {
      if (!rest.starts_with(t.name)) continue;
      Value v = t.value(rest.substr(t.name.size()));
      if (!v || !out.add_value(*v)) return std::nullopt;
      return t.name.size();
    }
    std::size_t close = rest.find('&');
    if (close == std::string_view::npos) return std::nullopt;  // an '&' never closed
    // Unknown: both '&' kept.
    if (!out.add(std::string_view(rest.data() - 1, close + 2))) return std::nullopt;
    // The kept piece starts one character before `rest`, at the opening '&' that scan_tokens() has
    // just passed. For "&PHOTO1&" close is 6: 8 characters are copied and 7 reported as used.
    return close + 1;
  });
}

// Stricter than the first pass: a token other than the PHOTO ones fails here. "&&" is halved again
// too, so a single '&' in the final command takes "&&&&" in the source.
bool hard_replace(std::string_view src, Out& out) {
  return scan_tokens(src, out, [&](std::string_view rest) -> std::optional<std::size_t> {
    for (int n = 1; n <= 3; ++n) {
      std::string d = std::to_string(n);
      const std::array<std::pair<std::string, std::string (*)(int)>, 3> photo = {{
          {"PHOTO" + d + "&", photo_value},
          {"PHOTOBG" + d + "&", photo_background},
          {"PHOTOFG" + d + "&", photo_layout},
      }};
      for (const auto& [name, fn] : photo) {
        if (!rest.starts_with(name)) continue;
        // The function is called only after its name has matched, so photo data is written only
        // for a PHOTO token that really stands in the text.
        if (!out.add_value(fn(n))) return std::nullopt;
        return name.size();
      }
    }
    return std::nullopt;
  });
}

}  // namespace

TempPath temp_path() {
  const char* t = std::getenv("TEMP");
  if (t && *t) return {true, t};
  std::error_code ec;
  std::filesystem::path host = std::filesystem::temp_directory_path(ec);
  // The error_code overload reports a missing directory here instead of throwing.
  if (ec) return {false, {}};
  std::string dos = pc::dos_path_of(host.string());
  if (dos.empty()) return {false, {}};
  // A root such as "C:\" has 3 characters and keeps its backslash, since "C:" alone means the
  // current directory of that drive.
  if (dos.size() > 3 && dos.back() == '\\') dos.pop_back();  // TEMP names no closing '\'
  return {true, dos};
}

std::optional<std::string> quoted_value(std::string_view value, Quoting quoting) {
  // An empty value gets no quotes, so it adds nothing to the command rather than an empty
  // argument.
  if (quoting == Quoting::kNone || value.empty()) return std::string{value};
  if (quoting == Quoting::kArgument) {
    if (value.find('"') != std::string_view::npos) return std::nullopt;
    return "\"" + std::string{value} + "\"";
  }
  std::string q = "'";
  // Inside single quotes a shell has no escape, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : value) q += c == '\'' ? std::string{"'\\''"} : std::string(1, c);
  return q + "'";
}

Replaced replace(std::string_view source, std::string& dest, int size, Quoting quoting) {
  if (size >= 128) error("replace() hstr[] to small");
  dest.clear();
  // The destination stays empty here; the caller runs the source itself.
  if (source.find('&') == std::string_view::npos) return Replaced::kNothing;
  // The default size of 127 allows 125 characters. Sizes up to 2 give 0, which also keeps a
  // negative difference from turning into a huge unsigned limit.
  std::size_t limit = size > 2 ? static_cast<std::size_t>(size - 2) : 0;
  Out first{{}, limit, quoting};
  if (!first_pass(source, first)) {
    warn_failed(first.refused ? "replace() unquotable value" : "replace()", source);
    return first.refused ? Replaced::kRefused : Replaced::kFailed;
  }
  // The limit holds for each pass by itself, so the text between the passes must fit as well.
  Out second{{}, limit, quoting};
  if (!hard_replace(first.text, second)) {
    warn_failed(second.refused ? "replace() unquotable value" : "hard_replace()", source);
    return second.refused ? Replaced::kRefused : Replaced::kSecondFailed;
  }
  // Filled only after both passes have succeeded; after a failure the destination is empty.
  dest = std::move(second.text);
  return Replaced::kDone;
}

// ---- photo pages ---------------------------------------------------------------------

bool photo_has_text(int n) {
  // Fields 2 to 7 are left out because they choose layout and background; a page with only those
  // set has no text.
  if (is_set(n, 1)) return true;
  for (int f = 8; f <= 43; ++f)
    if (is_set(n, f)) return true;
  return false;
}

std::string photo_background(int n) {
  // Field 5 wins over field 6, and "102" is also the answer when neither is set.
  if (is_set(n, 5)) return "100";
  if (is_set(n, 6)) return "101";
  return "102";
}

std::string photo_layout(int n) {
  if (is_set(n, 5)) return "100";
  bool first = is_set(n, 6), second = is_set(n, 7);
  if (!first && !second) return "";
  // Field 6 starts the codes at 101 and field 7 at 104, field 6 winning when both are set. The
  // first set field of 2 to 4 then adds 0 to 2: fields 7 and 3 give 104 + 1, "105".
  int base = first ? 101 : 104;
  for (int layout = 0; layout < 3; ++layout)
    if (is_set(n, 2 + layout)) return std::to_string(base + layout);
  return "";
}

}  // namespace prt
