// The offscreen render targets frames draw into, by id.
#pragma once

#include <cstdint>

namespace platform::gl {
class RenderTarget;
}

namespace engine2d {

// The live target of that id, or null.
const platform::gl::RenderTarget* findTarget(int32_t id);

}  // namespace engine2d
