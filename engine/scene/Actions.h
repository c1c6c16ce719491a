#pragma once

// Every action of the engine in one include.
#include "engine/scene/Action.h"
#include "engine/scene/ActionColor.h"
#include "engine/scene/ActionComposite.h"
#include "engine/scene/ActionEase.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/ActionMotion.h"
