#pragma once
// How a script makes and talks to a native view plug-in that the host registered with
// registerView:
//   _creatorUtils.createNativeView(type, element, params) -> view id, or -1 for an unknown type,
//     an element that is not an object, or a factory that makes nothing. The element object gets
//     the view's events through its _emitViewEvent(event, payloadJson) and is released with its
//     world; params is any JSON-able value (absent when undefined). Params JSON cannot hold (a
//     cycle, a BigInt) or nested deeper than kMaxScriptJsonDepth levels are refused with a line (-1).
//   _creatorUtils.callNativeView(id, method, args, onComplete, onError) -> nothing; the instance
//     settles the call once; an unknown id rejects with "Unknown view: <id>". The id may also be
//     given as a "native" UI node's object (its "_viewId"). Both callbacks are optional. Args
//     is an array of the arguments, or nothing (undefined, null, left out) for none; any other
//     value is refused with a line and a rejection ("... arguments are not an array"). Args
//     JSON cannot hold or nested deeper than kMaxScriptJsonDepth levels are refused with a line
//     and a rejection; the instance is not called.
// It also hands the registry to the UI store, whose "native" nodes make their live views there.

#include "runtime/vantrel_engine.h"

void installNativeViewFunctions(vantrel::VantrelEngine& engine);
