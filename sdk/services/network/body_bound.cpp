/*
 * Builds the sentence for a body past kMaxBodyBytes and checks a declared Content-Length against
 * that bound before any body is read; a decoded body is never judged by its header.
 */
#include "services/network/body_bound.h"

#include "services/network/content_decoders.h"
#include "services/network/cut_body.h"

namespace vantrel {

std::string bodyBoundText(SoupMessage* message, bool decoded) {
  // Shifting back by 20 turns the byte bound into whole mebibytes, so 256 << 20 reads as 256.
  const std::string bound = "larger than " + std::to_string(kMaxBodyBytes >> 20) + " MiB";
  if (decoded) return contentCodingOf(message) + " compressed body " + bound + " once decoded";
  return "body " + bound;
}

std::optional<std::string> declaredBodyBoundProblem(SoupMessage* message, bool decoded) {
  if (decoded) return std::nullopt;  // the length is not what it decodes to
  const std::optional<int64_t> length = framedBodyLength(message);
  if (!length || *length <= kMaxBodyBytes) return std::nullopt;
  return bodyBoundText(message, decoded);
}

}  // namespace vantrel
