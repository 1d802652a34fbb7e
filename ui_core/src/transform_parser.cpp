// transform texts: translate, scale and rotate functions composed into one affine matrix.
#include <cmath>
#include <cstring>

#include "c_locale.h"
#include "style_parser.h"

namespace cuicore {
namespace {

// Identity by default; maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// f applied after m (column vectors): f * m.
Affine compose(const Affine& f, const Affine& m) {
  Affine r;
  r.a = f.a * m.a + f.c * m.b;
  r.b = f.b * m.a + f.d * m.b;
  r.c = f.a * m.c + f.c * m.d;
  r.d = f.b * m.c + f.d * m.d;
  // The translation of m is carried through f's linear part, then f's own is added. For example,
  // translate(10) followed by scale(2) gives tx = 2*10 + 0 = 20.
  r.tx = f.a * m.tx + f.c * m.ty + f.tx;
  r.ty = f.b * m.tx + f.d * m.ty + f.ty;
  return r;
}

bool isGap(char c) { return c == ' ' || c == '\t' || c == '\n'; }

const char* skipGaps(const char* p) {
  while (isGap(*p)) ++p;
  return p;
}

bool startsWith(const char* p, const char* prefix) {
  return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// A number, 0 when there is none; the cursor moves past what was read.
float readNumber(const char*& p) {
  p = skipGaps(p);
  char* end = nullptr;
  const float value = cStrtof(p, &end);
  p = end;
  return value;
}

void skipLengthUnit(const char*& p) {
  if (startsWith(p, "px")) {
    p += 2;
  } else if (*p == '%') {
    ++p;
  }
}

void skipComma(const char*& p) {
  p = skipGaps(p);
  if (*p == ',') ++p;
}

enum class Axis { Both, X, Y };

// Only an uppercase X or Y right after the function name picks one axis; otherwise both axes are
// used.
Axis readAxis(const char*& p) {
  if (*p == 'X') {
    ++p;
    return Axis::X;
  }
  if (*p == 'Y') {
    ++p;
    return Axis::Y;
  }
  return Axis::Both;
}

Affine readTranslate(const char*& p, Axis axis) {
  Affine t;
  const float first = readNumber(p);
  skipLengthUnit(p);
  if (axis == Axis::X) {
    t.tx = first;
  } else if (axis == Axis::Y) {
    t.ty = first;
  } else {
    // translate(5px, 7px) gives tx 5 and ty 7. With a single argument, the second read finds no
    // number and ty stays 0.
    skipComma(p);
    t.tx = first;
    t.ty = readNumber(p);
    skipLengthUnit(p);
  }
  return t;
}

Affine readScale(const char*& p, Axis axis) {
  Affine s;
  const float first = readNumber(p);
  if (axis == Axis::X) {
    s.a = first;
  } else if (axis == Axis::Y) {
    s.d = first;
  } else {
    // scale(2) sets both factors to 2; scale(2, 3) keeps a = 2 and sets d = 3.
    s.a = s.d = first;
    p = skipGaps(p);
    if (*p == ',') {
      ++p;
      s.d = readNumber(p);
    }
  }
  return s;
}

Affine readRotate(const char*& p) {
  float degrees = readNumber(p);
  if (startsWith(p, "rad")) {
    // Radians become degrees here and radians again below. 1.5708rad gives about 90 degrees, so a
    // and d are about 0, b is about 1 and c is about -1.
    degrees *= 57.295776f;
    p += 3;
  } else if (startsWith(p, "deg")) {
    p += 3;
  }
  const float radians = degrees * 3.1415927f / 180.0f;
  Affine r;
  r.a = std::cos(radians);
  r.b = std::sin(radians);
  r.c = -r.b;
  r.d = r.a;
  return r;
}

}  // namespace

TransformMatrix parse_transform(const char* text) {
  Affine m;
  // An empty text skips the loop, so it also yields the identity.
  if (!text) return kIdentityTransform;
  const char* p = text;
  while (*p) {
    p = skipGaps(p);
    if (!*p) break;
    enum class Fn { None, Translate, Scale, Rotate } fn = Fn::None;
    const char* q = p;
    if (startsWith(p, "translate")) {
      fn = Fn::Translate;
      q += 9;
    } else if (startsWith(p, "scale")) {
      fn = Fn::Scale;
      q += 5;
    } else if (startsWith(p, "rotate")) {
      fn = Fn::Rotate;
      q += 6;
    }
    if (fn == Fn::None) {
      ++p;  // unknown text is skipped one character at a time
      continue;
    }
    const Axis axis = fn == Fn::Rotate ? Axis::Both : readAxis(q);
    q = skipGaps(q);
    if (*q != '(') {
      p = q;  // rotateX, translate3d and the like have no effect
      continue;
    }
    ++q;
    Affine f;
    if (fn == Fn::Translate) {
      f = readTranslate(q, axis);
    } else if (fn == Fn::Scale) {
      f = readScale(q, axis);
    } else {
      f = readRotate(q);
    }
    q = skipGaps(q);
    // A missing closing parenthesis is tolerated; reading resumes wherever the arguments ended.
    if (*q == ')') ++q;
    // Each function is composed on the left of those before it, so the last one in the text acts
    // last on a point.
    m = compose(f, m);
    p = q;
  }
  return TransformMatrix{m.a, m.b, 0, m.c, m.d, 0, m.tx, m.ty, 1};
}

}  // namespace cuicore
