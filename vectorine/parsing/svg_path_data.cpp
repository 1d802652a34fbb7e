/*
 * Turns the text of an SVG path's d attribute into subpaths of cubic segments. PathReader's run
 * loop reads a command letter, or repeats the previous command, and hands each command to step.
 * step reads the arguments through an SVGNumberScanner and drives an SVGSubpathBuilder, whose
 * current point relative coordinates are added to. Besides the builder, the only state kept
 * between commands is the last curve control point, which S and T reflect.
 */
#include "svg_path_data.h"

#include <optional>

#include "svg_limits.h"
#include "svg_number_scanner.h"
#include "svg_subpath_builder.h"

namespace vectorine {
namespace {

bool isCommandLetter(char c) {
  switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v':
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': case 'T': case 't':
    case 'A': case 'a': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

class PathReader {
 public:
  explicit PathReader(std::string_view text) : s_(text) {}

  SVGPathDataResult run() {
    SVGPathDataResult result;
    std::size_t commands = 0;
    char command = '\0';
    s_.skipWhitespace();
    // Path data must begin with a move.
    if (!s_.atEnd() && upper(s_.peek()) != 'M') return result;
    while (true) {
      s_.skipWhitespace();
      if (s_.atEnd()) break;
      // Each pass runs one command; without a new letter the previous command repeats, so "L 1 2 3
      // 4" draws two lines, while numbers before any letter or after Z end the path.
      if (isCommandLetter(s_.peek())) {
        command = s_.peek();
        s_.advance();
      } else if (command == '\0' || upper(command) == 'Z') {
        break;  // numbers without a command: an error
      }
      // After a move, further coordinate pairs are implicit lines.
      if (++commands > limits::kMaxPathCommands) {
        // Every repeated argument group counts against the limit; the subpaths read before it are
        // still returned below.
        result.overLimit = true;
        break;
      }
      // All of a command's arguments are read before the builder is called, so a command that
      // fails partway adds nothing.
      if (!step(command)) break;
      // A move's extra coordinate pairs become lines of the same relativeness, so "m 1 1 2 2" ends
      // at (3, 3).
      if (command == 'M') command = 'L';
      if (command == 'm') command = 'l';
      // Commas are allowed between argument groups as well as inside them.
      s_.skipCommaWhitespace();
    }
    // Reached after an error or the limit too, so what was built so far is kept.
    result.subpaths = builder_.finish();
    return result;
  }

 private:
  // Each argument may be preceded by commas and whitespace; nullopt when no number can be read
  // there.
  std::optional<double> number() {
    s_.skipCommaWhitespace();
    return s_.readNumber();
  }

  // A relative pair is offset from the builder's current point at call time, which for C, S and Q
  // is still the segment's start because the builder moves only after all arguments are read.
  bool point(bool relative, SVGPoint& out) {
    auto x = number();
    if (!x) return false;
    auto y = number();
    if (!y) return false;
    const SVGPoint base = relative ? builder_.current() : SVGPoint{};
    out = {base.x + *x, base.y + *y};
    return true;
  }

  std::optional<bool> flag() {
    s_.skipCommaWhitespace();
    return s_.readFlag();
  }

  // One command with its arguments; false on an error (the path stops there).
  bool step(char command) {
    // Lowercase letters sort after every uppercase letter in ASCII, so this marks the relative
    // forms.
    const bool rel = command >= 'a';
    // Taken before any arguments are read; H, V, S and T measure from it.
    const SVGPoint cur = builder_.current();
    switch (upper(command)) {
      case 'M': {
        SVGPoint p;
        if (!point(rel, p)) return false;
        builder_.moveTo(p);
        lastControl_.reset();
        return true;
      }
      case 'L': {
        SVGPoint p;
        if (!point(rel, p)) return false;
        builder_.lineTo(p);
        lastControl_.reset();
        return true;
      }
      case 'H': {
        auto x = number();
        if (!x) return false;
        // H changes only x and keeps the current y: "h 5" from (1, 2) goes to (6, 2).
        builder_.lineTo({rel ? cur.x + *x : *x, cur.y});
        lastControl_.reset();
        return true;
      }
      case 'V': {
        auto y = number();
        if (!y) return false;
        builder_.lineTo({cur.x, rel ? cur.y + *y : *y});
        lastControl_.reset();
        return true;
      }
      case 'C': {
        SVGPoint c1, c2, e;
        if (!point(rel, c1) || !point(rel, c2) || !point(rel, e)) return false;
        builder_.cubicTo(c1, c2, e);
        // Kept so a following S can mirror c2; the cubic flag stops a T from mirroring it.
        lastControl_ = Control{c2, true};
        return true;
      }
      case 'S': {
        SVGPoint c2, e;
        if (!point(rel, c2) || !point(rel, e)) return false;
        // The first control of S is the mirror of the previous cubic's second control, or the
        // current point itself.
        builder_.cubicTo(reflected(cur, true), c2, e);
        lastControl_ = Control{c2, true};
        return true;
      }
      case 'Q': {
        SVGPoint q, e;
        if (!point(rel, q) || !point(rel, e)) return false;
        builder_.quadTo(q, e);
        lastControl_ = Control{q, false};
        return true;
      }
      case 'T': {
        SVGPoint e;
        if (!point(rel, e)) return false;
        // The computed control is stored as well, so a run of T commands keeps mirroring each
        // one's control.
        const SVGPoint q = reflected(cur, false);
        builder_.quadTo(q, e);
        lastControl_ = Control{q, false};
        return true;
      }
      case 'A': {
        auto rx = number();
        if (!rx) return false;
        auto ry = number();
        if (!ry) return false;
        auto rotation = number();
        if (!rotation) return false;
        auto large = flag();
        if (!large) return false;
        auto sweep = flag();
        if (!sweep) return false;
        SVGPoint e;
        if (!point(rel, e)) return false;
        // The arc is appended from the builder's current point; radii, rotation and flags are
        // passed on as read.
        appendSVGArc(builder_, *rx, *ry, *rotation, *large, *sweep, e);
        lastControl_.reset();
        return true;
      }
      case 'Z':
        // Z takes no arguments; numbers after it find command Z and stop the loop.
        builder_.close();
        lastControl_.reset();
        return true;
      default:
        return false;
    }
  }

  // The reflection of the previous control point when the previous command was of the same
  // family (cubic for S, quadratic for T); else the current point.
  SVGPoint reflected(SVGPoint cur, bool cubic) const {
    // Example: cur (10, 10) after a cubic whose second control was (8, 6) gives (12, 14); after a
    // line or arc the control is the current point.
    if (!lastControl_ || lastControl_->cubic != cubic) return cur;
    return {2 * cur.x - lastControl_->point.x, 2 * cur.y - lastControl_->point.y};
  }

  struct Control {
    SVGPoint point;
    bool cubic;
  };

  SVGNumberScanner s_;
  SVGSubpathBuilder builder_;
  std::optional<Control> lastControl_;
};

}  // namespace

SVGPathDataResult parseSVGPathData(std::string_view text) { return PathReader(text).run(); }

}  // namespace vectorine
