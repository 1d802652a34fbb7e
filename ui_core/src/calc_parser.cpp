// calc(): one left-to-right pass with the usual precedence and no parentheses of its own.
#include "c_locale.h"
#include "length_nesting.h"
#include "style_parser.h"

namespace cuicore {
namespace {

bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

bool isEdgeLetter(char c) { return c == 'b' || c == 'l' || c == 'r' || c == 't'; }

// The '-' of safe-top, comfort-left and the like belongs to the name.
bool dashInName(const char* body, const char* at, const char* end) {
  if (at + 1 >= end || !isEdgeLetter(at[1]) || at == body) return false;
  if (at[-1] == 'e') return true;
  constexpr char kComfort[] = "comfort";
  constexpr long kComfortLength = sizeof(kComfort) - 1;
  if (at - body < kComfortLength) return false;
  for (long i = 0; i < kComfortLength; ++i) {
    if (at[i - kComfortLength] != kComfort[i]) return false;
  }
  return true;
}

struct CalcState {
  double sum = 0.0;
  double product = 0.0;
  char productSign = '+';
  char pending = 0;  // operator before the next term; 0 before the first term
  bool haveTerm = false;
  bool negateNext = false;
};

}  // namespace

bool parseCalcAt(const char* text, size_t length, float& out, bool& dynamic, float fontSize,
                 int depth) {
  const char* body = text + 5;
  const char* end = text + length;
  if (end > body && end[-1] == ')') --end;

  CalcState state;
  // Adds the term [start, stop) under the pending operator; false when it divides by zero.
  auto takeTerm = [&](const char* start, const char* stop) {
    float termValue = 0.0f;
    double value = 0.0;
    if (parseLengthAt(start, static_cast<size_t>(stop - start), termValue, dynamic, fontSize,
                      depth)) {
      value = termValue;
    } else if (lengthNestingExceeded) {
      return false;
    } else {
      // A bare number, a percentage or a parenthesised group counts as its leading number.
      value = cAtof(start);
    }
    if (state.negateNext) value = -value;
    state.negateNext = false;
    if (!state.haveTerm) {
      state.product = value;
      state.productSign = '+';
      state.haveTerm = true;
    } else if (state.pending == '*') {
      state.product *= value;
    } else if (state.pending == '/') {
      if (value == 0.0) return false;
      state.product /= value;
    } else {
      state.sum += state.productSign == '-' ? -state.product : state.product;
      state.product = value;
      state.productSign = state.pending == '-' ? '-' : '+';
    }
    state.pending = 0;
    return true;
  };

  int parens = 0;
  const char* termStart = body;
  for (const char* p = body; p <= end; ++p) {
    const bool atEnd = p == end;
    const char c = atEnd ? '\0' : *p;
    if (!atEnd) {
      if (c == '(') {
        ++parens;
        continue;
      }
      if (c == ')') {
        if (parens > 0) --parens;
        continue;
      }
      if (parens > 0 || !isOperator(c) || (c == '-' && dashInName(body, p, end))) continue;
    }
    const char* start = termStart;
    const char* stop = p;
    while (start < stop && *start == ' ') ++start;
    while (stop > start && stop[-1] == ' ') --stop;
    termStart = p + 1;
    if (start == stop) {
      // A sign where a term is expected belongs to the next term.
      if (c == '-') state.negateNext = !state.negateNext;
      if (c == '*' || c == '/') state.pending = c;
      continue;
    }
    if (!takeTerm(start, stop)) return false;
    if (!atEnd) state.pending = c;
  }
  if (!state.haveTerm) return false;
  const double result =
      state.sum + (state.productSign == '-' ? -state.product : state.product);
  out = static_cast<float>(result);
  return true;
}

bool parseCalc(const char* text, size_t length, float& out, bool& dynamic, float fontSize) {
  if (!text || length < 5) return false;
  lengthNestingExceeded = false;
  return parseCalcAt(text, length, out, dynamic, fontSize, 1);
}

}  // namespace cuicore
