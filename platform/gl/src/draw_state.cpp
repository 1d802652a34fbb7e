/*
 * Sets the GL state sprite passes need: straight-alpha source-over blending, a depth test that
 * always passes and writes nothing, and stencil, culling and scissor turned off.
 */
#include "platform/gl/draw_state.h"

#include "platform/gl/gl_api.h"

namespace platform::gl {

void applySpriteDrawState() {
  glEnable(GL_BLEND);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace platform::gl
