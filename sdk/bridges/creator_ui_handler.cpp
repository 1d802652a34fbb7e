#include "bridges/creator_ui_handler.h"

namespace vantrel {

CreatorUIHandler::CreatorUIHandler(CreatorUIStore& store) : store_(store) {}

}  // namespace vantrel
