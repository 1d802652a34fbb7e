#pragma once

#include <gst/gst.h>

namespace platform {

// The system's audio output, or a clock-synchronised fake sink where there is no sound device,
// so that players keep real time either way.
GstElement* makeAudioSink();

}  // namespace platform
