/*
 * Replays a recorded canvas command stream onto a Cairo bitmap. The stream is a flat float array
 * in which each instruction is an opcode followed by kOperandCount[op] operands; strings are
 * indices into a separate text table. Replayer keeps canvas state in its own State and save stack,
 * and copies the matrix and line settings into the Cairo context with applyState, so a failed
 * context can be replaced. perform handles state changes and performDrawing handles paths and
 * drawing. A malformed instruction ends the replay, while bad geometry only skips that drawing.
 */
#include "canvas/replay.h"

#include "canvas/surface_table.h"
#include "canvas/text_renderer.h"
#include "draw_image.h"
#include "matrix_check.h"
#include "path_keeper.h"
#include "replay_paths.h"

#include <ui_core.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel::canvas {
namespace {

// Saves beyond this depth are counted but not made, so a stream of saves cannot exhaust memory.
constexpr size_t kMaxSaveDepth = 4096;

// Reads the packed value from the top byte down as r, g, b, a: 0xFF000080 gives r=1, g=0, b=0,
// a=128/255≈0.502.
Rgba colorOf(const std::string& text) {
  const uint32_t packed = getColor(text.c_str());
  return Rgba{static_cast<double>((packed >> 24) & 0xFF) / 255.0, static_cast<double>((packed >> 16) & 0xFF) / 255.0,
              static_cast<double>((packed >> 8) & 0xFF) / 255.0, static_cast<double>(packed & 0xFF) / 255.0};
}

// Copied whole onto the stack on each save.
struct State {
  Rgba fill;
  Rgba stroke;
  std::shared_ptr<const ResolvedFont> font;  // null: the system font of 16 points
  int64_t align = 0;
  int64_t baseline = 0;
  // Kept here rather than in Cairo's state (which has no global alpha), so that a context Cairo
  // gave up on can be replaced by a fresh one in the same state.
  double alpha = 1;
  // The full user-to-device transform, the initial scale included.
  cairo_matrix_t matrix{1, 0, 0, 1, 0, 0};
  double lineWidth = 1;
  cairo_line_join_t lineJoin = CAIRO_LINE_JOIN_MITER;
  cairo_line_cap_t lineCap = CAIRO_LINE_CAP_BUTT;
  // A singular or non-finite transform was asked for: nothing is drawn until a restore.
  bool broken = false;
};

class Replayer {
 public:
  // commands_ and texts_ view the stream, which must outlive the Replayer; replay() keeps it alive
  // for the whole run.
  Replayer(cairo_surface_t* bitmap, double scale, const CommandStream& stream, ReplayServices& services)
      : bitmap_(bitmap), cr_(cairo_create(bitmap)), commands_(stream.commands), texts_(stream.texts),
        services_(services) {
    // User space in points, origin top-left, y down.
    cairo_matrix_init_scale(&state_.matrix, scale, scale);
    // A scale of 0 or NaN marks the state broken from the start. Every saved state copies that, so
    // nothing is drawn at all, and Cairo only ever sees the identity matrix.
    state_.broken = !usableMatrix(state_.matrix);
    if (state_.broken) cairo_matrix_init_identity(&state_.matrix);
    applyState();
  }
  ~Replayer() { cairo_destroy(cr_); }
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;

  void run() {
    size_t i = 0;
    while (i < commands_.size()) {
      const double code = commands_[i];
      // Accepts codes strictly between -1 and kOpCount, so the truncated op always indexes
      // kOperandCount.
      if (!std::isfinite(code) || code <= -1 || code >= kOpCount) return;
      const int op = static_cast<int>(code);  // truncates toward zero: 2.9 is 2, -0.5 is 0
      const size_t operands = static_cast<size_t>(kOperandCount[op]);
      // i < size, so the subtraction cannot wrap.
      if (commands_.size() - i - 1 < operands) return;  // an instruction cut short by the end
      at_ = i + 1;
      if (!perform(static_cast<Op>(op))) return;
      // Cairo gives up on a context for good on some drawings (its stroker runs out of memory on
      // degenerate paths): that drawing is lost, and the replay goes on in a fresh context.
      if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        // A surface in error cannot be drawn on by any new context.
        if (cairo_surface_status(bitmap_) != CAIRO_STATUS_SUCCESS) return;  // nothing more can be drawn
        renewContext();
      }
      // Skips the opcode and its operands whether or not the instruction drew anything.
      i += 1 + operands;
    }
  }

 private:
  // Only the matrix and line settings live in Cairo. Colour and alpha go in through source() on
  // each draw, and the fill rule is set on each fill.
  void applyState() {
    cairo_set_matrix(cr_, &state_.matrix);
    cairo_set_line_width(cr_, state_.lineWidth);
    cairo_set_line_join(cr_, state_.lineJoin);
    cairo_set_line_cap(cr_, state_.lineCap);
  }

  // A fresh context starts with an empty path, so a path being built when Cairo failed is lost.
  void renewContext() {
    cairo_destroy(cr_);
    cr_ = cairo_create(bitmap_);
    applyState();
  }

  // k counts from the instruction's first operand.
  double number(size_t k) const { return commands_[at_ + k]; }

  // A pen wider than Cairo's coordinate range makes it run out of memory (and ruins the bitmap):
  // such strokes are left out.
  bool penFits() const {
    // Estimates the pen's device width as lineWidth times the longer of the matrix's two
    // transformed unit axes. lineWidth 5e6 at scale 2 gives 1e7, which is over the limit.
    constexpr double kMaxDevicePen = 8e6;
    const cairo_matrix_t& m = state_.matrix;
    const double largest = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    return state_.lineWidth * largest <= kMaxDevicePen;
  }

  // An operand truncated to an integer; none (the replay ends) when it is not finite.
  std::optional<int64_t> integer(size_t k) const {
    const double value = number(k);
    if (!std::isfinite(value)) return std::nullopt;
    // 9.2e18 is just below INT64_MAX, so the cast below never overflows: 1e19 gives INT64_MAX.
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(value);
  }

  bool allFinite(size_t count) const {
    for (size_t k = 0; k < count; ++k) {
      if (!std::isfinite(number(k))) return false;
    }
    return true;
  }

  const std::string& text(int64_t index) const {
    static const std::string empty;
    // An out-of-range index reads as the empty string instead of ending the replay.
    if (index < 0 || static_cast<uint64_t>(index) >= texts_.size()) return empty;
    return texts_[static_cast<size_t>(index)];
  }

  const ResolvedFont& font() {
    // The default font goes through the cache with empty font text, which parseCanvasFont reads as
    // size 16 with no family. Storing it in the state lets saves and restores carry it.
    if (!state_.font) state_.font = services_.fonts.font(std::string());
    return *state_.font;
  }

  // Global alpha multiplies the colour's own alpha.
  void source(const Rgba& color) { cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a * state_.alpha); }

  // Works on a copy and commits only a usable result. Otherwise the state stays broken until a
  // restore brings back a state saved before the break.
  void transform(void (*apply)(cairo_matrix_t*, double, double), double a, double b) {
    if (state_.broken) return;
    cairo_matrix_t m = state_.matrix;
    apply(&m, a, b);
    if (usableMatrix(m)) {
      state_.matrix = m;
      cairo_set_matrix(cr_, &m);
    } else {
      state_.broken = true;
    }
  }

  bool perform(Op op) {
    switch (op) {
      case Op::save:
        // Skipped saves are counted so that their matching restores are used up without popping
        // real saves.
        if (stack_.size() >= kMaxSaveDepth) {
          ++skippedSaves_;
        } else {
          stack_.push_back(state_);
        }
        return true;
      case Op::restore:
        // A restore without a save is ignored: Cairo would stop drawing altogether.
        if (skippedSaves_ > 0) {
          --skippedSaves_;
        } else if (!stack_.empty()) {
          state_ = std::move(stack_.back());
          stack_.pop_back();
          // Puts the restored matrix and line settings back into Cairo; the current path is left
          // as it is.
          applyState();
        }
        return true;
      case Op::translate:
        // Each transform composes onto the current matrix, so later coordinates are in the
        // translated space.
        transform([](cairo_matrix_t* m, double x, double y) { cairo_matrix_translate(m, x, y); }, number(0), number(1));
        return true;
      case Op::scale:
        transform([](cairo_matrix_t* m, double x, double y) { cairo_matrix_scale(m, x, y); }, number(0), number(1));
        return true;
      case Op::rotate:
        // cairo_matrix_rotate takes radians.
        transform([](cairo_matrix_t* m, double angle, double) { cairo_matrix_rotate(m, angle); }, number(0), 0);
        return true;
      case Op::globalAlpha:
        // NaN is ignored and infinities are clamped: +inf gives 1, -inf gives 0.
        if (!std::isnan(number(0))) state_.alpha = std::clamp(number(0), 0.0, 1.0);
        return true;
      case Op::fillStyle:
      case Op::strokeStyle: {
        const std::optional<int64_t> index = integer(0);
        // A non-finite string index ends the replay.
        if (!index) return false;
        (op == Op::fillStyle ? state_.fill : state_.stroke) = colorOf(text(*index));
        return true;
      }
      case Op::lineWidth:
        if (std::isfinite(number(0))) {
          // A negative width becomes 0; non-finite widths are ignored.
          state_.lineWidth = std::max(number(0), 0.0);
          cairo_set_line_width(cr_, state_.lineWidth);
        }
        return true;
      case Op::lineJoin:
      case Op::lineCap: {
        const std::optional<int64_t> code = integer(0);
        if (!code) return false;
        // Codes outside 0..2 go to the nearest end: 7 gives bevel or square, -3 gives miter or
        // butt.
        const int clamped = static_cast<int>(std::clamp<int64_t>(*code, 0, 2));
        if (op == Op::lineJoin) {
          static constexpr cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                        CAIRO_LINE_JOIN_BEVEL};
          state_.lineJoin = joins[clamped];
          cairo_set_line_join(cr_, state_.lineJoin);
        } else {
          static constexpr cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                                      CAIRO_LINE_CAP_SQUARE};
          state_.lineCap = caps[clamped];
          cairo_set_line_cap(cr_, state_.lineCap);
        }
        return true;
      }
      case Op::font: {
        const std::optional<int64_t> index = integer(0);
        if (!index) return false;
        state_.font = services_.fonts.font(text(*index));
        return true;
      }
      case Op::textAlign:
      case Op::textBaseline: {
        const std::optional<int64_t> code = integer(0);
        if (!code) return false;
        (op == Op::textAlign ? state_.align : state_.baseline) = *code;
        return true;
      }
      case Op::beginPath:
        cairo_new_path(cr_);
        return true;
      case Op::closePath:
        cairo_close_path(cr_);
        return true;
      default:
        return performDrawing(op);
    }
  }

  bool performDrawing(Op op) {
    switch (op) {
      case Op::moveTo:
        // While the state is broken, path segments are dropped.
        if (!state_.broken && allFinite(2)) cairo_move_to(cr_, number(0), number(1));
        return true;
      case Op::lineTo:
        // Like a line without a current point elsewhere: nothing is added.
        if (!state_.broken && allFinite(2) && cairo_has_current_point(cr_)) cairo_line_to(cr_, number(0), number(1));
        return true;
      case Op::quadraticCurveTo:
        if (!state_.broken && allFinite(4)) addQuadraticCurve(cr_, number(0), number(1), number(2), number(3));
        return true;
      case Op::bezierCurveTo:
        if (!state_.broken && allFinite(6) && cairo_has_current_point(cr_)) {
          cairo_curve_to(cr_, number(0), number(1), number(2), number(3), number(4), number(5));
        }
        return true;
      case Op::arc:
        // A negative radius adds nothing. A non-zero sixth operand passes true as addArc's last
        // argument.
        if (!state_.broken && allFinite(5) && number(2) >= 0) {
          addArc(cr_, number(0), number(1), number(2), number(3), number(4), number(5) != 0);
        }
        return true;
      case Op::rect:
        if (!state_.broken && allFinite(4)) cairo_rectangle(cr_, number(0), number(1), number(2), number(3));
        return true;
      case Op::roundRect:
        if (!state_.broken && allFinite(5)) addRoundRect(cr_, number(0), number(1), number(2), number(3), number(4));
        return true;
      // cairo_fill consumes the path, so the broken branch discards the path as well, leaving the
      // same state afterwards.
      case Op::fill:
        if (state_.broken) {
          cairo_new_path(cr_);
        } else {
          // An operand of 0 selects nonzero winding; any other value selects even-odd.
          cairo_set_fill_rule(cr_, number(0) == 0 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
          source(state_.fill);
          cairo_fill(cr_);
        }
        return true;
      case Op::stroke:
        // A pen too wide to stroke discards the path, just as a stroke would.
        if (state_.broken || !penFits()) {
          cairo_new_path(cr_);
        } else {
          source(state_.stroke);
          cairo_stroke(cr_);
        }
        return true;
      case Op::fillRect:
      case Op::strokeRect:
      case Op::clearRect:
        // Rectangles draw with a path of their own; the script's path is kept.
        if (!state_.broken && allFinite(4) && (op != Op::strokeRect || penFits())) drawRect(op);
        return true;
      case Op::fillText:
      case Op::strokeText: {
        const std::optional<int64_t> index = integer(0);
        if (!index) return false;
        // A bad position skips only this text, while a non-finite string index above ends the
        // replay.
        if (state_.broken || !std::isfinite(number(1)) || !std::isfinite(number(2))) return true;
        if (op == Op::strokeText && !penFits()) return true;
        const TextPlacement at{number(1), number(2), state_.align, state_.baseline};
        if (op == Op::fillText) {
          // The text service gets the colour directly, so global alpha is folded in here.
          Rgba color = state_.fill;
          color.a *= state_.alpha;
          services_.text.fill(cr_, text(*index), font(), at, color);
        } else {
          Rgba color = state_.stroke;
          color.a *= state_.alpha;
          services_.text.stroke(cr_, text(*index), font(), at, color);
        }
        return true;
      }
      case Op::drawImage: {
        const std::optional<int64_t> id = integer(0);
        if (!id) return false;
        if (state_.broken) return true;
        const Surface* surface = services_.surfaces.find(*id);
        // An unknown id or a surface without an image draws nothing. Operands 1–4 are the crop and
        // 5–8 the target.
        if (surface == nullptr || !surface->image) return true;
        drawImageCrop(cr_, *surface->image, ImageRect{number(1), number(2), number(3), number(4)},
                      ImageRect{number(5), number(6), number(7), number(8)}, state_.alpha);
        return true;
      }
      default:
        return false;
    }
  }

  void drawRect(Op op) {
    PathKeeper keep(cr_);
    cairo_rectangle(cr_, number(0), number(1), number(2), number(3));
    if (op == Op::fillRect) {
      // Set explicitly because an earlier fill may have left even-odd.
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
      source(state_.fill);
      cairo_fill(cr_);
    } else if (op == Op::strokeRect) {
      source(state_.stroke);
      cairo_stroke(cr_);
    } else {
      // CLEAR makes the rectangle transparent whatever the colour and alpha; save/restore keeps
      // the operator from lasting.
      cairo_save(cr_);
      cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
      cairo_fill(cr_);
      cairo_restore(cr_);
    }
  }

  cairo_surface_t* bitmap_;
  cairo_t* cr_;
  std::span<const float> commands_;
  std::span<const std::string> texts_;
  ReplayServices& services_;
  State state_;
  // Bounded by kMaxSaveDepth; deeper saves only increase skippedSaves_.
  std::vector<State> stack_;
  size_t skippedSaves_ = 0;
  size_t at_ = 0;  // first operand of the instruction being performed
};

}  // namespace

void replay(cairo_surface_t* bitmap, double scale, const CommandStream& stream, ReplayServices& services) {
  // The temporary Replayer is destroyed at the end of this statement, which destroys its Cairo
  // context.
  Replayer(bitmap, scale, stream, services).run();
}

}  // namespace vantrel::canvas
