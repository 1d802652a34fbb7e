// `_creatorUtils` entries that forward to the managers: WebSockets, service plug-ins, storage
// and media players.

#include "bridges/creator_utils_args.h"
#include "bridges/creator_utils_handler.h"
#include "engine/script_value.h"
#include "engine/script_value_json.h"
#include "engine/script_world.h"
#include "platform/print_line.h"
#include "services/media_player_manager.h"

#include <optional>
#include <string>

namespace vantrel {
namespace {

// The global context names the world, so any context of the same world reaches the same store
// selection.
LocalStorage::World callingWorld(const ScriptCall& call) { return JSContextGetGlobalContext(call.context()); }

// The script's string conversion of a store name or key. One holding a lone surrogate would
// reach the file as U+FFFD and meet the name or key that really holds U+FFFD: it is refused.
std::optional<std::string> storeText(const ScriptCall& call, size_t i, const char* entry, const char* what) {
  // An argument that cannot be converted is taken as the empty text and still accepted; only a
  // lone surrogate makes this give nothing.
  const std::optional<ScriptString> text = toScriptStringIfConvertible(call.context(), call.arg(i));
  if (!text) return std::string();  // as every text parameter converts
  if (holdsLoneSurrogate(text->get())) {
    platform::printLine(std::string("LocalStorage: ") + entry + " refused a " + what + " holding a lone surrogate");
    return std::nullopt;
  }
  return text->utf8();
}

// The script's string conversion of a stored value. A file holds UTF-8, where a lone surrogate
// has no place: it is stored as U+FFFD, and a line says the value was changed.
std::string storeValue(const ScriptCall& call, size_t i) {
  // Values are never refused: a lone surrogate changes the stored text but cannot make two entries
  // collide.
  const std::optional<ScriptString> text = toScriptStringIfConvertible(call.context(), call.arg(i));
  if (!text) return std::string();  // as every text parameter converts
  if (holdsLoneSurrogate(text->get())) {
    platform::printLine("LocalStorage: localStorageSetValue stored a value holding a lone surrogate with U+FFFD in its "
                        "place");
  }
  return text->utf8();
}

}  // namespace

void CreatorUtilsHandler::addConnectionEntries() {
  using Self = CreatorUtilsHandler;
  scriptClass_
      .method("websocketOpen", [](Self& self, const ScriptCall& call) {
        // The text at 0 and the values at 1 and 2 go to the manager, and the id it answers comes
        // back to the script as a number.
        return call.result(static_cast<double>(
            self.wsManager_.websocketOpen(call.context(), call.text(0), call.arg(1), call.arg(2))));
      })
      .method("websocketSend", [](Self& self, const ScriptCall& call) {
        // toId turns the script's number back into the connection id given out by websocketOpen.
        self.wsManager_.websocketSend(toId(call.number(0)), call.text(1));
        return call.undefined();
      })
      .method("websocketClose", [](Self& self, const ScriptCall& call) {
        self.wsManager_.websocketClose(toId(call.number(0)));
        return call.undefined();
      })
      .method("isServiceSupported", [](Self& self, const ScriptCall& call) {
        return call.result(self.services_.isSupported(call.text(0)));
      })
      // Config and arguments are JSON text, or values the bridge writes as JSON itself.
      .method("serviceOpen", [](Self& self, const ScriptCall& call) {
        // The id answered here is the one that serviceCall and serviceClose take at argument 0.
        return call.result(static_cast<double>(self.services_.open(
            call.context(), call.text(0), jsonArgument(call.context(), call.arg(1)), call.arg(2))));
      })
      .method("serviceCall", [](Self& self, const ScriptCall& call) {
        // Argument 1 is the method name and argument 2 its JSON arguments; the values at 3 and 4
        // go to the service unchanged.
        self.services_.call(call.context(), toId(call.number(0)), call.text(1), jsonArgument(call.context(), call.arg(2)),
                            call.arg(3), call.arg(4));
        return call.undefined();
      })
      .method("serviceClose", [](Self& self, const ScriptCall& call) {
        self.services_.close(toId(call.number(0)));
        return call.undefined();
      });
}

void CreatorUtilsHandler::addStorageEntries() {
  using Self = CreatorUtilsHandler;
  // Each world has its own store selection: the entries name the calling world.
  scriptClass_
      .method("localStorageSetStorage", [](Self& self, const ScriptCall& call) {
        // A refused store name leaves the world's previous selection in place.
        if (auto name = storeText(call, 0, "localStorageSetStorage", "store name")) {
          self.localStorage_.setProject(callingWorld(call), *name);
        }
        return call.undefined();
      })
      .method("localStorageSetValue", [](Self& self, const ScriptCall& call) {
        // storeValue runs only after the key is accepted, so with a refused key the value is never
        // converted and none of its script conversion code runs.
        if (auto key = storeText(call, 0, "localStorageSetValue", "key")) {
          self.localStorage_.set(callingWorld(call), *key, storeValue(call, 1));
        }
        return call.undefined();
      })
      .method("localStorageGetValue", [](Self& self, const ScriptCall& call) {
        const std::optional<std::string> key = storeText(call, 0, "localStorageGetValue", "key");
        // A refused key gives the same answer as a key that holds no value.
        return call.result(key ? self.localStorage_.get(callingWorld(call), *key) : std::nullopt);
      })
      .method("localStorageRemoveValue", [](Self& self, const ScriptCall& call) {
        if (auto key = storeText(call, 0, "localStorageRemoveValue", "key")) {
          self.localStorage_.remove(callingWorld(call), *key);
        }
        return call.undefined();
      });
}

void CreatorUtilsHandler::addMediaEntries() {
  using Self = CreatorUtilsHandler;
  scriptClass_
      .method("createAudioPlayer", [](Self& self, const ScriptCall& call) {
        // The text at 0 and the value at 1 go to the manager with the calling world, and the
        // player id comes back as a number.
        return call.result(static_cast<double>(
            self.mediaPlayerManager_.createAudioPlayer(call.text(0), call.arg(1), call.context())));
      })
      .method("createVideoPlayer", [](Self& self, const ScriptCall& call) {
        return call.result(static_cast<double>(
            self.mediaPlayerManager_.createVideoPlayer(call.text(0), call.arg(1), call.context())));
      })
      .method("updateMediaPlayerVolume", [](Self& self, const ScriptCall& call) {
        // The volume is narrowed from the script's double to a float.
        self.mediaPlayerManager_.setVolume(toId(call.number(0)), static_cast<float>(call.number(1)));
        return call.undefined();
      })
      .method("updateMediaPlayerPlaying", [](Self& self, const ScriptCall& call) {
        const int64_t id = toId(call.number(0));
        // The Boolean at argument 1 picks the call: true plays, false pauses.
        call.boolean(1) ? self.mediaPlayerManager_.play(id) : self.mediaPlayerManager_.pause(id);
        return call.undefined();
      })
      .method("updateMediaPlayerLoop", [](Self& self, const ScriptCall& call) {
        self.mediaPlayerManager_.setLoop(toId(call.number(0)), call.boolean(1));
        return call.undefined();
      })
      .method("getMediaPlayerTime", [](Self& self, const ScriptCall& call) {
        return call.result(static_cast<double>(self.mediaPlayerManager_.getTime(toId(call.number(0)))));
      })
      .method("setMediaPlayerTime", [](Self& self, const ScriptCall& call) {
        // The time is narrowed to a float, as the volume is.
        self.mediaPlayerManager_.setTime(toId(call.number(0)), static_cast<float>(call.number(1)));
        return call.undefined();
      })
      .method("getMediaPlayerDuration", [](Self& self, const ScriptCall& call) {
        return call.result(static_cast<double>(self.mediaPlayerManager_.getDuration(toId(call.number(0)))));
      })
      .method("removeMediaPlayer", [](Self& self, const ScriptCall& call) {
        self.mediaPlayerManager_.remove(toId(call.number(0)));
        return call.undefined();
      });
}

}  // namespace vantrel
