#include "services/network/content_decoders.h"

#include <libsoup/soup.h>

#include <functional>

namespace vantrel {
namespace {

// Calls `visit` with each decoder the library still uses under `responseStream` (its wrapper
// lets go of a decoder whose stream ended, and of one it found the body not to be encoded for);
// stops where `visit` answers false.
void forEachDecoder(GInputStream* responseStream, const std::function<bool(GConverter*)>& visit) {
  const GType wrapperType = g_type_from_name("SoupConverterWrapper");
  if (wrapperType == 0) return;
  for (GInputStream* stream = responseStream; stream != nullptr && G_IS_FILTER_INPUT_STREAM(stream);
       stream = g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream))) {
    if (!G_IS_CONVERTER_INPUT_STREAM(stream)) continue;
    GConverter* wrapper = g_converter_input_stream_get_converter(G_CONVERTER_INPUT_STREAM(stream));
    if (wrapper == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(wrapper, wrapperType) ||
        g_object_class_find_property(G_OBJECT_GET_CLASS(wrapper), "base-converter") == nullptr) {
      continue;
    }
    GConverter* decoder = nullptr;
    g_object_get(wrapper, "base-converter", &decoder, nullptr);
    if (decoder == nullptr) continue;
    const bool goOn = visit(decoder);
    g_object_unref(decoder);
    if (!goOn) return;
  }
}

}  // namespace

bool bodyIsDecoded(GInputStream* responseStream) {
  bool decoded = false;
  forEachDecoder(responseStream, [&](GConverter*) {
    decoded = true;
    return false;
  });
  return decoded;
}

bool decodersEnded(GInputStream* responseStream) {
  bool ended = true;
  forEachDecoder(responseStream, [&](GConverter* decoder) {
    // Asked once more with no input: one that has ended says so, one in mid-stream wants more
    // ("partial input"). The input is a real buffer of no bytes: decoders may refuse a null one
    // (the brotli decoder fails an assertion and answers nothing).
    static const char kNoInput = 0;
    char out = 0;
    gsize read = 0;
    gsize written = 0;
    GError* error = nullptr;
    g_converter_convert(decoder, &kNoInput, 0, &out, 1, G_CONVERTER_INPUT_AT_END, &read, &written, &error);
    ended = !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT);
    if (error != nullptr) g_error_free(error);
    return ended;
  });
  return ended;
}

std::string contentCodingOf(SoupMessage* message) {
  const char* coding = soup_message_headers_get_list(soup_message_get_response_headers(message), "Content-Encoding");
  return coding != nullptr && *coding != '\0' ? coding : "encoded";
}

}  // namespace vantrel
