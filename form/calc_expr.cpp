/*
 * Evaluates a typed expression with constant parser tables. calc_expr copies the text in upper
 * case into the shared state, pushes state 0 and then loops: the state on top of the stack and one
 * token of lookahead select an action, a shift pushes the token's value and calls scan for the
 * next one, and a reduction computes on the values it pops. The stack, the text position and both
 * counters live in one global, so calls cannot nest, and the counters describe the last call until
 * the next one or reset_calc.
 */
#include "form/calc_expr.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "toolkit/keys.h"
#include "toolkit/numbers.h"

namespace {

// Token kinds, numbered as the action table uses them (4, 5, 9, 10 unused).
enum Tok : std::uint8_t {
  kPlus = 0, kMinus = 1, kTimes = 2, kDivide = 3, kOpen = 6, kClose = 7,
  kNumber = 8, kEnd = 11, kBad = 12, kTokenKinds = 13
};

enum class Act : std::uint8_t { Error, Shift, Reduce, Accept };
struct Action {
  Act act = Act::Error;
  std::uint8_t arg = 0;  // state to shift to, or production to reduce by
};
constexpr Action shift(int s) { return {Act::Shift, static_cast<std::uint8_t>(s)}; }
constexpr Action reduce(int p) { return {Act::Reduce, static_cast<std::uint8_t>(p)}; }
constexpr Action kError{};
constexpr Action kAccept{Act::Accept, 0};

// One row per state: the action for a few tokens, and the action for any other.
struct On {
  std::int8_t token = -1;  // -1: unused slot
  Action action;
};
struct StateRow {
  std::uint8_t state;
  Action otherwise;
  std::array<On, 3> on;
};

constexpr On on(Tok t, Action a) { return {static_cast<std::int8_t>(t), a}; }
// The minus here is a sign, not a subtraction: it leads to state 5, which takes only a number or
// an opening parenthesis. So 2*-3 gives -6, while --3 is an error.
constexpr StateRow operand(int s) {  // states that expect an operand
  return {static_cast<std::uint8_t>(s), kError,
          {on(kNumber, shift(10)), on(kMinus, shift(5)), on(kOpen, shift(9))}};
}
// Looking for * or / before reducing gives them precedence over + and -. In 2+3*4 the parser is in
// state 21 after the 3, sees * and shifts instead of reducing 2+3; the product 12 is reduced first
// and the result is 14.
constexpr StateRow mul_or(int s, Action otherwise) {  // a term that may grow
  return {static_cast<std::uint8_t>(s), otherwise, {on(kTimes, shift(14)), on(kDivide, shift(15)), {}}};
}
// Acts without looking at the token. A wrong token is still caught, because the chain of
// reductions ends in a state whose row gives kError for it before anything more is shifted.
constexpr StateRow always(int s, Action a) { return {static_cast<std::uint8_t>(s), a, {}}; }

constexpr std::array kActions = {
    operand(0),  operand(9),  operand(12), operand(13),
    operand(14), operand(15), operand(16), operand(20),
    StateRow{1, kError, {on(kEnd, kAccept), on(kPlus, shift(12)), on(kMinus, shift(13))}},
    mul_or(2, reduce(3)),
    always(3, reduce(6)),
    always(4, reduce(8)),
    StateRow{5, kError, {on(kNumber, shift(10)), on(kOpen, shift(9)), {}}},
    always(6, reduce(10)),
    always(8, reduce(12)),
    always(10, reduce(15)),
    always(17, reduce(9)),
    StateRow{19, kError, {on(kPlus, shift(12)), on(kMinus, shift(13)), on(kClose, shift(27))}},
    mul_or(21, reduce(1)),
    mul_or(22, reduce(2)),
    always(23, reduce(4)),
    always(24, reduce(5)),
    always(27, reduce(14)),
};

enum Sym : std::uint8_t { kExpr, kTerm, kFactor, kSigned, kPrimary, kAtom };
enum class Op : std::uint8_t { Add, Sub, Mul, Div, Copy, Negate, Inner };
struct Production {
  std::uint8_t number;
  Sym lhs;
  std::uint8_t length;  // symbols popped
  Op op;
};
constexpr std::array<Production, 12> kProductions = {{
    {1, kExpr, 3, Op::Add},       {2, kExpr, 3, Op::Sub},     {3, kExpr, 1, Op::Copy},
    {4, kTerm, 3, Op::Mul},       {5, kTerm, 3, Op::Div},     {6, kTerm, 1, Op::Copy},
    {8, kFactor, 1, Op::Copy},    {9, kSigned, 2, Op::Negate}, {10, kSigned, 1, Op::Copy},
    {12, kPrimary, 1, Op::Copy},  {14, kAtom, 3, Op::Inner},  {15, kAtom, 1, Op::Copy},
}};

// Goto after a reduction: (symbol, uncovered state) -> next state; from = -1
// matches any uncovered state and comes after the rows for single states.
struct Goto {
  Sym sym;
  std::int8_t from;
  std::uint8_t to;
};
constexpr std::array<Goto, 16> kGotos = {{
    {kExpr, 0, 1},    {kExpr, 9, 19},
    {kTerm, 0, 2},    {kTerm, 9, 2},     {kTerm, 12, 21},   {kTerm, 13, 22},
    {kFactor, 0, 3},  {kFactor, 9, 3},   {kFactor, 12, 3},  {kFactor, 13, 3},
    {kFactor, 14, 23}, {kFactor, 15, 24},
    {kSigned, -1, 4},
    {kPrimary, 5, 17}, {kPrimary, -1, 6},
    {kAtom, -1, 8},
}};

// The bottom entry for state 0 counts too, so a number in 17 nested parentheses still fits, while
// 18 fail on the first closing one. Long chains such as 1+2+3 do not pile up, since each sum is
// reduced before the next operator is shifted.
constexpr int kStackEntries = 20;
constexpr int kTextMax = 999;
constexpr int kTokenMax = 79;
constexpr char kTokenChars[] = "0123456789.+-*X/()";

struct Entry {
  std::uint8_t state;
  double value;
};

// Invariants: 0 <= depth <= kStackEntries, stack[0..depth) in use; text is
// null-terminated and 0 <= pos <= its length.
struct CalcState {
  std::array<Entry, kStackEntries> stack{};
  int depth = 0;  // entries in use
  char text[kTextMax + 1] = {};
  int pos = 0;
  int numbers = 0;
  int times = 0;
};
CalcState calc;

Action action_for(int state, int token) {
  for (const StateRow& row : kActions) {
    if (row.state != state) continue;
    for (const On& o : row.on)
      if (o.token == token) return o.action;
    return row.otherwise;
  }
  return kError;
}

std::optional<std::uint8_t> goto_for(Sym sym, int uncovered) {
  // The first match wins, so a kPrimary that uncovers state 5 goes to 17, where the minus is
  // applied; other uncovered states fall through to the -1 row and state 6.
  for (const Goto& g : kGotos)
    if (g.sym == sym && (g.from == uncovered || g.from == -1)) return g.to;
  return std::nullopt;
}

const Production* production(int number) {
  for (const Production& p : kProductions)
    if (p.number == number) return &p;
  return nullptr;
}

bool is_token_char(char c) { return c != '\0' && std::strchr(kTokenChars, c) != nullptr; }

// A run of digits, commas and one decimal point, with one K behind it.
// A run without a digit (a lone point) or longer than the token buffer is bad.
Tok scan_number(double& value) {
  ++calc.numbers;
  const char* start = calc.text + calc.pos;
  const char* p = start;
  bool point = false, digit = false;
  for (;; ++p) {
    if (is_digit(*p)) {
      digit = true;
    } else if (*p == ',') {
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      // A second point ends the run: 1.2.3 becomes 1.2 and .3, two numbers in a row, which the
      // parser rejects.
      break;
    }
  }
  // The text is already in upper case, so a typed k matches too. Only a K directly behind the run
  // belongs to it; in 125 K the letter is skipped by scan and adds nothing.
  if (*p == 'K') ++p;
  const int length = static_cast<int>(p - start);
  calc.pos += length;
  if (!digit || length > kTokenMax) return kBad;
  char token[kTokenMax + 1];
  std::memcpy(token, start, static_cast<std::size_t>(length));
  token[length] = '\0';
  value = read_number(token, length);
  return kNumber;
}

// Characters outside kTokenChars are skipped, not rejected, so 12 FT reads as 12. At the end of
// the text the position stays on the null, and a further call returns kEnd again.
Tok scan(double& value) {
  value = 0;
  while (calc.text[calc.pos] != '\0' && !is_token_char(calc.text[calc.pos])) ++calc.pos;
  const char c = calc.text[calc.pos];
  if (c == '\0') return kEnd;
  if (is_digit(c) || c == '.') return scan_number(value);
  ++calc.pos;
  switch (c) {
    case '(': return kOpen;
    case ')': return kClose;
    case '+': return kPlus;
    case '-': return kMinus;
    case '/': return kDivide;
    case '*': return kTimes;
    default: ++calc.times; return kTimes;  // 'X'
  }
}

bool push(std::uint8_t state, double value) {
  if (calc.depth >= kStackEntries) return false;
  calc.stack[static_cast<std::size_t>(calc.depth++)] = {state, value};
  return true;
}

// Pops the production's symbols and pushes its left side; false on error.
bool reduce_by(int number) {
  const Production* p = production(number);
  // The strict comparison keeps the bottom entry on the stack, so goto_for has an uncovered state
  // to look up, and top[-2] exists for the productions of three symbols.
  if (p == nullptr || calc.depth <= p->length) return false;
  const Entry* top = &calc.stack[static_cast<std::size_t>(calc.depth - 1)];
  double v = top->value;
  switch (p->op) {
    case Op::Add: v = top[-2].value + top->value; break;
    case Op::Sub: v = top[-2].value - top->value; break;
    case Op::Mul: v = top[-2].value * top->value; break;
    case Op::Div:
      if (top->value == 0) return false;
      v = top[-2].value / top->value;
      break;
    case Op::Negate: v = -top->value; break;
    case Op::Inner: v = top[-1].value; break;
    case Op::Copy: break;
  }
  calc.depth -= p->length;
  const auto next = goto_for(p->lhs, calc.stack[static_cast<std::size_t>(calc.depth - 1)].state);
  return next && push(*next, v);
}

}  // namespace

double calc_expr(const char* text) {
  calc.depth = 0;
  calc.pos = 0;
  calc.numbers = 0;
  calc.times = 0;
  int n = 0;
  // Characters past the limit are dropped without an error. A null pointer acts like an empty
  // text, which gives 0 because state 0 has no action for kEnd.
  for (; text != nullptr && text[n] != '\0' && n < kTextMax; ++n) calc.text[n] = to_upper(text[n]);
  calc.text[n] = '\0';

  push(0, 0);
  double value = 0;
  Tok token = scan(value);
  for (;;) {
    const Action a = action_for(calc.stack[static_cast<std::size_t>(calc.depth - 1)].state, token);
    switch (a.act) {
      case Act::Accept:
        return calc.stack[static_cast<std::size_t>(calc.depth - 1)].value;
      case Act::Shift:
        if (!push(a.arg, value)) return 0;
        token = scan(value);
        break;
      case Act::Reduce:
        if (!reduce_by(a.arg)) return 0;
        break;
      case Act::Error:
        return 0;
    }
  }
}

int calc_number_count() { return calc.numbers; }
int calc_times_count() { return calc.times; }

void reset_calc() { calc = CalcState{}; }
