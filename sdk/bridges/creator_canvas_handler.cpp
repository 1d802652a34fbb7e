#include "bridges/creator_canvas_handler.h"

namespace vantrel {

CreatorCanvasHandler::CreatorCanvasHandler() = default;

}  // namespace vantrel
