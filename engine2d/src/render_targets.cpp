// Render target ids: from 1, never reused.
#include "render_targets.h"

#include <memory>
#include <vector>

#include "c2d.h"
#include "platform/gl/context.h"
#include "platform/gl/render_target.h"
#include "renderer.h"

namespace engine2d {

namespace {

// The table starts with one null entry for slot 0, so the first target pushed gets id 1; destroyed
// targets leave a null entry behind and their slot is never refilled.
std::vector<std::unique_ptr<platform::gl::RenderTarget>>& targets() {
  // Slot 0 is the dummy; never destroyed at exit, like the context its objects belong to.
  static auto* const table = new std::vector<std::unique_ptr<platform::gl::RenderTarget>>(1);
  return *table;
}

}  // namespace

const platform::gl::RenderTarget* findTarget(int32_t id) {
  auto& table = targets();
  // Ids below 1 or past the end answer null without indexing; slot 0 and destroyed slots hold null
  // pointers, so get() answers null for them too.
  if (id < 1 || static_cast<size_t>(id) >= table.size()) return nullptr;
  return table[static_cast<size_t>(id)].get();
}

}  // namespace engine2d

using namespace engine2d;

extern "C" {

int32_t c2dCreateTarget(int32_t widthPx, int32_t heightPx) {
  // Each side must lie in 1..kMaxSide (16384); anything else gets 0, the id that means none.
  if (widthPx < 1 || heightPx < 1 || widthPx > kMaxSide || heightPx > kMaxSide) return 0;
  platform::gl::Context* context = rendererContext();
  if (context == nullptr) return 0;
  platform::gl::CurrentScope current(*context);
  if (!current.ok()) return 0;
  platform::gl::RenderTarget target = platform::gl::RenderTarget::make(widthPx, heightPx);
  if (!target) return 0;
  auto& table = targets();
  table.push_back(std::make_unique<platform::gl::RenderTarget>(std::move(target)));
  // The new id is the index just pushed: after one earlier target, this one gets 2.
  return static_cast<int32_t>(table.size() - 1);
}

void c2dDestroyTarget(int32_t target) {
  if (findTarget(target) == nullptr) return;
  // The context is made current before the reset so the target's GL objects are freed in it;
  // afterwards findTarget answers null for this id.
  platform::gl::CurrentScope current(*rendererContext());
  targets()[static_cast<size_t>(target)].reset();
}

bool c2dReadTarget(int32_t target, uint8_t* out, int64_t outLength) {
  const platform::gl::RenderTarget* found = findTarget(target);
  if (found == nullptr || out == nullptr) return false;
  // The needed size is 4 bytes per pixel, computed in 64 bits: a 16384 × 16384 target needs
  // 1,073,741,824 bytes, and 16384 × 16384 × 4 would overflow 32 bits.
  if (outLength < int64_t{found->width()} * found->height() * 4) return false;
  platform::gl::CurrentScope current(*rendererContext());
  if (!current.ok()) return false;
  found->read(out);
  return true;
}

}  // extern "C"
