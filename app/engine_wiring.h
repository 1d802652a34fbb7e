#pragma once
// The engine set-up that the application and the headless runner share.

#include "engine/vantrel_engine.h"

#include <string>

// The user's first preferred language as a bare language code ("pt" for "pt_BR.UTF-8"); "en"
// when none is set or it names no language ("C", "POSIX").
std::string preferredLanguage();

// Gives a new engine what the host supplies before any script runs.
void wireEngine(vantrel::VantrelEngine& engine);
